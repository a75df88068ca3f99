#!/usr/bin/python3
"""Reads a workbook with openpyxl in read-only mode and visits every cell's value.
Usage: openpyxl_read.py FILE"""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
cells = 0
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        cells += sum(1 for v in row if v is not None)
if len(sys.argv) > 2:
    print(cells, "cells")
