#!/usr/bin/env bash
# Whole-program timing of the invoice road with hyperfine: vantrel-cli invoice on a 10,000-line
# sales list (.xlsx; reading, import with code-name lookups, XML export) and vantrel-cli goods on
# a 20,000-record custom-goods file (parse, staging, saving), on a private copy of the catalogue.
# Needs a Release build in build/bench (./scripts/bench.sh makes one), /usr/bin/python3 with
# python3-xlsxwriter for the input, and hyperfine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bench/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import sys, xlsxwriter
work = sys.argv[1]
wb = xlsxwriter.Workbook(work + "/sales-10000.xlsx")
ws = wb.add_worksheet()
ws.write_row(0, 0, ["商品名称", "规格型号", "计量单位", "数量", "单价", "金额", "税率", "税收分类编码", "企业自编码"])
codes = ["1080207050000000000", "1090409000000000000", "3040304010000000000"]
for r in range(1, 10001):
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
hyperfine --warmup 1 --runs 5 \
  -n "invoice 10000 lines" "$bin/vantrel-cli invoice $work/sales-10000.xlsx -o $work/out.xml --catalogue $work/data.dll" \
  -n "goods 20000 records, saved" "$bin/vantrel-cli goods $work/goods-20000.txt --catalogue $work/data.dll"
