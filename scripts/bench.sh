#!/usr/bin/env bash
# Sets up, builds (Release with benchmarks, in build/bench) and runs every benchmark program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The comparison scripts need the peers (SheetJS through npm, openpyxl, xlrd), the writers of the
# benchmark workbooks (XlsxWriter, xlwt), hyperfine and GNU time for peak memory.
"$root/scripts/setup.sh" hyperfine python3-xlrd python3-xlwt python3-xlsxwriter python3-openpyxl \
  nodejs npm time
"$root/scripts/build.sh" "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF -DVANTREL_BENCH=ON
# The .xls reader against SheetJS and xlrd on a 100,000-line workbook (made on the first run).
"$root/bench/xls/compare.sh" "$root/build/bench"
# The .xlsx reader (vantrel-cli dump) against SheetJS and openpyxl on a 100,000-line workbook.
"$root/bench/xlsx/compare.sh" "$root/build/bench"
export VANTREL_XLS_BENCH_FILE="$root/build/bench/data/sales100k.xls"
for b in "$root"/build/bench/bin/*_bench; do "$b" "$@"; done
