#!/usr/bin/env bash
# Sets up, builds (Release with benchmarks, in build/bench) and runs every benchmark program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The comparison needs the peers (SheetJS through npm, openpyxl, xlrd) and the writers of the
# benchmark workbooks (XlsxWriter, xlwt); hyperfine serves bench/invoice-cli.sh.
"$root/scripts/setup.sh" hyperfine python3-xlrd python3-xlwt python3-xlsxwriter python3-openpyxl \
  nodejs npm time
"$root/scripts/build.sh" "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_BENCH=ON
# vantrel-cli dump --count and --all against SheetJS, openpyxl and xlrd counting the same values,
# on a 100,000-line .xlsx and .xls sales list (both made on the first run).
/usr/bin/python3 "$root/bench/compare.py" "$root/build/bench" "${ROUNDS:-5}"
export VANTREL_XLS_BENCH_FILE="$root/build/bench/data/sales100k.xls"
export VANTREL_XLSX_BENCH_FILE="$root/build/bench/data/sales100k.xlsx"
for b in "$root"/build/bench/bin/*_bench; do "$b" "$@"; done
