#!/usr/bin/python3
"""Reads a workbook with xlrd and prints, per worksheet, "sheet<TAB>INDEX<TAB>NAME<TAB>N" with N
the cells whose value is not empty, as `vantrel-cli dump --count` does. Usage: xlrd_count.py FILE"""
import sys

import xlrd

EMPTY = (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK)
book = xlrd.open_workbook(sys.argv[1])
for index, sheet in enumerate(book.sheets()):
    n = 0
    for r in range(sheet.nrows):
        for kind, value in zip(sheet.row_types(r), sheet.row_values(r)):
            if kind not in EMPTY and not (kind == xlrd.XL_CELL_TEXT and value == ""):
                n += 1
    print("sheet\t%d\t%s\t%d" % (index, sheet.name, n))
