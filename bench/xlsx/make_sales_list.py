#!/usr/bin/python3
"""Writes the .xlsx benchmark workbook: a sales list of 100,000 lines by 13 columns, written by
XlsxWriter. Text (Chinese goods names, units, codes, remarks) goes to the shared-string table;
quantities, prices, amounts and rates are numbers with up to 4 decimals.
Usage: make_sales_list.py OUT.xlsx"""
import random
import sys

import xlsxwriter

ROWS = 100000

random.seed(4)
names = ["商品%03d（规格%d）×%d" % (i, i % 7, i % 3 + 1) for i in range(600)]
units = ["个", "件", "箱", "千克", "米", "套"]
book = xlsxwriter.Workbook(sys.argv[1])
sheet = book.add_worksheet("销售清单")
header = ["商品名称", "规格型号", "计量单位", "数量", "单价", "金额", "税率", "税收分类编码",
          "企业自编码", "是否使用优惠政策", "零税率标识", "优惠政策说明", "差额税计算扣除额"]
sheet.write_row(0, 0, header)
for r in range(1, ROWS + 1):
    qty = round(random.uniform(1, 500), random.choice([0, 2, 4]))
    price = round(random.uniform(0.5, 9999), 4)
    amount = round(qty * price, 2)
    rate = random.choice([0.13, 0.09, 0.06, 0.03])
    sheet.write_row(r, 0, [
        random.choice(names),
        "规格%d" % random.randint(1, 50),
        random.choice(units),
        qty,
        price,
        amount,
        rate,
        "10%017d" % random.randint(0, 10**9),
        "SP%06d" % random.randint(0, 999999),
        random.choice(["是", "否"]),
        random.choice([0, 1, 2]),
        "备注%d" % (r % 97),
        round(random.uniform(0, 100), 4),
    ])
book.close()
