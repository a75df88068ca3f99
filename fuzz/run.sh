#!/usr/bin/env bash
# fuzz/run.sh TARGET SECONDS [libFuzzer flags...]: builds the libFuzzer targets with clang (in
# build/fuzz) and fuzzes TARGET for SECONDS. The working corpus grows in build/fuzz/corpus/TARGET
# (seeded from the folders in fuzz/TARGET.seeds and fuzz/regressions/TARGET); crashing inputs land
# in build/fuzz/findings/TARGET. Copy each one into fuzz/regressions/TARGET/ once it is fixed.
# fuzz/TARGET.dict, when there is one, gives libFuzzer tokens of the format.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?usage: fuzz/run.sh TARGET SECONDS}
seconds=${2:?usage: fuzz/run.sh TARGET SECONDS}
shift 2
"$root/scripts/setup.sh" clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF >/dev/null
cmake --build "$root/build/fuzz" --target "${target}_fuzz"
corpus=$root/build/fuzz/corpus/$target
findings=$root/build/fuzz/findings/$target
mkdir -p "$corpus" "$findings"
seeds=("$root/fuzz/regressions/$target")
if [[ -f $root/fuzz/$target.seeds ]]; then
  while IFS= read -r line; do
    [[ -z $line ]] && continue
    line=${line//@CORPUS@/$root/../shared/corpus}
    [[ $line = /* ]] || line=$root/$line
    seeds+=("$line")
  done <"$root/fuzz/$target.seeds"
fi
# libFuzzer takes folders: a seed that is a single file is copied into the working corpus.
existing=()
for s in "${seeds[@]}"; do
  if [[ -d $s ]]; then existing+=("$s"); elif [[ -f $s ]]; then cp "$s" "$corpus/"; fi
done
dict=()
[[ -f $root/fuzz/$target.dict ]] && dict=(-dict="$root/fuzz/$target.dict")
cd "$findings"
exec "$root/build/fuzz/bin/${target}_fuzz" "$corpus" "${existing[@]}" -max_total_time="$seconds" \
  -timeout=10 -rss_limit_mb=2048 -max_len=1048576 -artifact_prefix="$findings/" "${dict[@]}" "$@"
