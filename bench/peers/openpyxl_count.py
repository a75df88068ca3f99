#!/usr/bin/python3
"""Reads a workbook with openpyxl (read-only, cached values) and prints, per worksheet,
"sheet<TAB>INDEX<TAB>NAME<TAB>N" with N the cells whose value is not empty, as
`vantrel-cli dump --count` does. Usage: openpyxl_count.py FILE"""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
for index, sheet in enumerate(book.worksheets):
    n = 0
    for row in sheet.iter_rows(values_only=True):
        n += sum(1 for v in row if v is not None and v != "")
    print("sheet\t%d\t%s\t%d" % (index, sheet.title, n))
