#!/usr/bin/python3
"""Makes the two sales-list templates in resources/ and the example sales list in examples/.

Run with Debian's python3 (python3-xlsxwriter) and LibreOffice on the PATH:
    /usr/bin/python3 scripts/make-templates.py
The .xlsx files are written with xlsxwriter; the .xls template is converted from the .xlsx by
LibreOffice headless. The results are committed, so neither tool is needed to build or test.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import xlsxwriter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The sales-list layout, columns A to M: heading and width in characters.
COLUMNS = [
    ("商品名称", 24),
    ("规格型号", 14),
    ("计量单位", 9),
    ("数量", 10),
    ("单价", 12),
    ("金额", 14),
    ("税率", 8),
    ("税收分类编码", 22),
    ("企业自编码", 14),
    ("是否使用优惠政策", 16),
    ("零税率标识", 11),
    ("优惠政策说明", 16),
    ("差额税计算扣除额", 16),
]
TEXT_COLUMNS = {7, 8}  # H and I hold 19-digit codes: text, so they are never turned into numbers

EXAMPLE_LINES = [
    ("螺纹钢", "HRB400 Φ12", "吨", 2, 4200, 8400, 0.13, "1080207050000000000", "0001"),
    ("铜芯电缆", "YJV 3*4", "米", 500, 18.5, 9250, 0.13, "1090409000000000000", "0002"),
    ("会议服务", "", "场", 1, 6360, 6360, 0.06, "3040304010000000000", "0003"),
    ("面粉", "25kg", "袋", 40, 109, 4360, 0.09, "1030101010000000000", ""),
]


def write_workbook(path, lines):
    wb = xlsxwriter.Workbook(path)
    ws = wb.add_worksheet("销货清单")
    head = wb.add_format({"bold": True, "align": "center", "bg_color": "#DDEBF7", "border": 1})
    text = wb.add_format({"num_format": "@"})
    for col, (title, width) in enumerate(COLUMNS):
        ws.set_column(col, col, width, text if col in TEXT_COLUMNS else None)
        ws.write_string(0, col, title, head)
    ws.freeze_panes(1, 0)
    for row, line in enumerate(lines, start=1):
        for col, value in enumerate(line):
            if col in TEXT_COLUMNS or isinstance(value, str):
                ws.write_string(row, col, str(value), text if col in TEXT_COLUMNS else None)
            else:
                ws.write_number(row, col, value)
    wb.close()


def main():
    resources = os.path.join(ROOT, "resources")
    xlsx = os.path.join(resources, "开票清单模板.xlsx")
    write_workbook(xlsx, [])
    write_workbook(os.path.join(ROOT, "examples", "sales-list-example.xlsx"), EXAMPLE_LINES)
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice is needed to write the .xls template")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([soffice, "-env:UserInstallation=file://" + tmp + "/profile", "--headless",
                        "--convert-to", "xls:MS Excel 97", "--outdir", tmp, xlsx],
                       check=True, stdout=subprocess.DEVNULL, timeout=180)
        shutil.copyfile(os.path.join(tmp, "开票清单模板.xls"),
                        os.path.join(resources, "开票清单模板.xls"))


if __name__ == "__main__":
    main()
