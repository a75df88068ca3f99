#!/usr/bin/python3
"""Reads a workbook with xlrd and prints the milliseconds the read took (in-process, without the
start of python). Usage: xlrd_read.py FILE"""
import sys
import time

import xlrd

t = time.perf_counter()
xlrd.open_workbook(sys.argv[1])
print("%.1f" % ((time.perf_counter() - t) * 1000))
