#!/usr/bin/env bash
# Times the binary reader against SheetJS and xlrd on the same 100,000-line .xls sales list, in
# the same run: in-process processor time of the read (best of three; a busy machine stretches
# wall-clock times unevenly), then whole programs with hyperfine
# (vantrel-cli dump --all, which also writes every cell as text, against a bare read by each
# peer). Usage: compare.sh BUILD_DIR (a Release build with benchmarks).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
data="$build/data"
file="$data/sales100k.xls"
sheetjs="$build/sheetjs"
mkdir -p "$data"
[[ -f $file ]] || /usr/bin/python3 "$here/make_sales_list.py" "$file"
if [[ ! -d $sheetjs/node_modules/xlsx ]]; then
  mkdir -p "$sheetjs"
  (cd "$sheetjs" && npm install --no-audit --no-fund --silent xlsx@0.18.5 >/dev/null)
fi

best() {  # best of three runs of a command that prints milliseconds
  local b=""
  for _ in 1 2 3; do
    local t
    t=$("$@")
    if [[ -z $b ]] || awk "BEGIN{exit !($t < $b)}"; then b=$t; fi
  done
  echo "$b"
}

# processor time per read in milliseconds (the benchmark reports in ms)
ours_ms=$(VANTREL_XLS_BENCH_FILE="$file" "$build/bin/xls_read_bench" --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_ReadXls/ {printf "%.1f", $4}')
xlrd_ms=$(best /usr/bin/python3 "$here/xlrd_read.py" "$file")
sheetjs_ms=$(best node "$here/sheetjs_read.js" "$sheetjs" "$file")
cells=1300000
printf '\n.xls read of %s (100,000 rows x 13 columns, %d cells), processor time in-process:\n' "$(basename "$file")" $cells
printf '  %-10s %10s ms  %8.2f M cells/s\n' vantrel "$ours_ms" "$(awk "BEGIN{print $cells / $ours_ms / 1000}")"
printf '  %-10s %10s ms  %8.2f M cells/s  (vantrel %.1fx faster)\n' xlrd "$xlrd_ms" \
  "$(awk "BEGIN{print $cells / $xlrd_ms / 1000}")" "$(awk "BEGIN{print $xlrd_ms / $ours_ms}")"
printf '  %-10s %10s ms  %8.2f M cells/s  (vantrel %.1fx faster)\n' SheetJS "$sheetjs_ms" \
  "$(awk "BEGIN{print $cells / $sheetjs_ms / 1000}")" "$(awk "BEGIN{print $sheetjs_ms / $ours_ms}")"

if [[ -x $build/bin/vantrel-cli ]]; then
  echo
  hyperfine --warmup 1 --runs 5 \
    -n vantrel "'$build/bin/vantrel-cli' dump --all '$file' >/dev/null" \
    -n xlrd "/usr/bin/python3 -c \"import xlrd; xlrd.open_workbook('$file')\"" \
    -n SheetJS "node -e \"require('$sheetjs/node_modules/xlsx').readFile('$file')\""
fi
