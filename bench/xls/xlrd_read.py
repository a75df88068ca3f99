#!/usr/bin/python3
"""Reads a workbook with xlrd and prints the processor time the read took, in milliseconds
(in-process, without the start of python). Usage: xlrd_read.py FILE"""
import sys
import time

import xlrd

t = time.process_time()
xlrd.open_workbook(sys.argv[1])
print("%.1f" % ((time.process_time() - t) * 1000))
