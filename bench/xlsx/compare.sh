#!/usr/bin/env bash
# Times `vantrel-cli dump` against SheetJS (raw values) and openpyxl (read-only) on the same
# 100,000-line .xlsx sales list, in one hyperfine run, then the peak memory of each.
# Usage: compare.sh BUILD_DIR (a Release build). The workbook is made on the first run into
# BUILD_DIR/data, SheetJS is installed into BUILD_DIR/sheetjs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
data="$build/data"
file="$data/sales100k.xlsx"
sheetjs="$build/sheetjs"
cli="$build/bin/vantrel-cli"
mkdir -p "$data"
[[ -f $file ]] || /usr/bin/python3 "$here/make_sales_list.py" "$file"
if [[ ! -d $sheetjs/node_modules/xlsx ]]; then
  mkdir -p "$sheetjs"
  (cd "$sheetjs" && npm install --no-audit --no-fund --silent xlsx@0.18.5 >/dev/null)
fi

echo ".xlsx read of $(basename "$file"): 100,000 rows x 13 columns plus a header row"
json="$data/xlsx-hyperfine.json"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$json" \
  -n vantrel "'$cli' dump --all '$file' >/dev/null" \
  -n SheetJS "node '$here/sheetjs_read.js' '$sheetjs' '$file'" \
  -n openpyxl "/usr/bin/python3 '$here/openpyxl_read.py' '$file'"

/usr/bin/python3 - "$json" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
cells = 1300013
for peer in ("SheetJS", "openpyxl"):
    print("vantrel is %.1fx faster than %s" % (r[peer] / r["vantrel"], peer))
for name, t in r.items():
    print("%-9s %7.3f s  %5.2f M cells/s" % (name, t, cells / t / 1e6))
PY

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ours=$(peak "$cli" dump --all "$file")
js=$(peak node "$here/sheetjs_read.js" "$sheetjs" "$file")
py=$(peak /usr/bin/python3 "$here/openpyxl_read.py" "$file")
printf 'peak memory (max RSS): vantrel %d KiB, SheetJS %d KiB (%.1fx), openpyxl %d KiB (%.1fx)\n' \
  "$ours" "$js" "$(awk "BEGIN{print $js / $ours}")" "$py" "$(awk "BEGIN{print $py / $ours}")"
