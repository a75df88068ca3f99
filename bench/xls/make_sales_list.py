#!/usr/bin/python3
"""Writes the .xls benchmark workbook: a sales list of 100,000 lines by 13 columns (BIFF8, written
by xlwt). A BIFF8 sheet holds at most 65,536 rows, so the lines are split over two sheets of
50,000 rows each. Usage: make_sales_list.py OUT.xls"""
import random
import sys

import xlwt

ROWS_PER_SHEET = 50000
SHEETS = 2

random.seed(4)
names = ["商品%03d（规格%d）×%d" % (i, i % 7, i % 3 + 1) for i in range(600)]
units = ["个", "件", "箱", "千克", "米", "套"]
book = xlwt.Workbook(encoding="utf-8")
for s in range(SHEETS):
    sheet = book.add_sheet("销售清单%d" % (s + 1))
    for r in range(ROWS_PER_SHEET):
        line = s * ROWS_PER_SHEET + r + 1
        qty = random.randint(1, 500)
        price = round(random.uniform(0.5, 9999), 2)
        amount = round(qty * price, 2)
        rate = random.choice([0.13, 0.09, 0.06, 0.03])
        row = sheet.row(r)
        row.write(0, line)
        row.write(1, random.choice(names))
        row.write(2, "规格%d" % random.randint(1, 50))
        row.write(3, random.choice(units))
        row.write(4, qty)
        row.write(5, price)
        row.write(6, amount)
        row.write(7, "10%017d" % random.randint(0, 10**9))
        row.write(8, "SP%06d" % random.randint(0, 999999))
        row.write(9, rate)
        row.write(10, round(amount * rate, 2))
        row.write(11, 45000 + line % 365)
        row.write(12, "备注%d" % (line % 97) if line % 5 else "")
book.save(sys.argv[1])
