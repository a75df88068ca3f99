#!/usr/bin/env bash
# Whole-program timing of the invoice road with hyperfine: vantrel-cli invoice on sales lists of
# 10,000, 100,000 and a million lines (.xlsx; reading, import with code-name lookups, XML export),
# with the peak memory of one run of each from GNU time, and vantrel-cli goods on a 20,000-record
# custom-goods file (parse, staging, saving), on a private copy of the catalogue. The line counts
# show whether time and memory grow linearly. Needs a Release build in build/bench
# (./scripts/bench.sh makes one), /usr/bin/python3 with python3-xlsxwriter for the inputs,
# hyperfine and GNU time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bench/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(10000 100000 1000000)
/usr/bin/python3 - "$work" "${sizes[@]}" <<'PY'
import sys, xlsxwriter
work = sys.argv[1]
codes = ["1080207050000000000", "1090409000000000000", "3040304010000000000"]
for lines in map(int, sys.argv[2:]):
    wb = xlsxwriter.Workbook("%s/sales-%d.xlsx" % (work, lines), {"constant_memory": True})
    ws = wb.add_worksheet()
    ws.write_row(0, 0, ["商品名称", "规格型号", "计量单位", "数量", "单价", "金额", "税率", "税收分类编码", "企业自编码"])
    for r in range(1, lines + 1):
        q = r % 50 + 1
        ws.write_row(r, 0, ["商品%d" % r, "规格%d" % (r % 17), "件", q, 11.3, round(11.3 * q, 2), 0.13, codes[r % 3], "P%d" % r])
    wb.close()
with open(work + "/goods-20000.txt", "wb") as f:
    lines = ['{商品编码}"~~"', "// 说明", "// 列名"]
    for i in range(1, 20001):
        lines.append("%d~~自定义商品%d~~ZDY~~~~0.13~~型号~~件~~12.5~~N~~N~~N~~1090409000000000000~~N~~电线电缆~~~~~~32.0" % (100000 + i, i))
    f.write("\r\n".join(lines).encode("gbk"))
PY
cp "$bin/data.dll" "$work/data.dll"
invoice() { echo "$bin/vantrel-cli invoice $work/sales-$1.xlsx -o $work/out.xml --catalogue $work/data.dll"; }
for n in "${sizes[@]}"; do
  /usr/bin/time -f "invoice $n lines: %e s, peak memory %M KiB" $(invoice "$n") > /dev/null
done
hyperfine --warmup 1 --runs 5 \
  -n "invoice 10000 lines" "$(invoice 10000)" \
  -n "invoice 100000 lines" "$(invoice 100000)" \
  -n "goods 20000 records, saved" "$bin/vantrel-cli goods $work/goods-20000.txt --catalogue $work/data.dll"
hyperfine --runs 2 -n "invoice 1000000 lines" "$(invoice 1000000)"
