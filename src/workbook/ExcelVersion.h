#pragma once
// The version of a loaded workbook. The ordinal values are fixed: the binary reader compares them
// (everything from xvExcel97 on is BIFF8, below xvExcel50 the plain BIFF2-4 files).

namespace vantrel {

enum TExcelVersion : int {
  xvNone = 0,  // plain file whose first record is no BIFF2-4 BOF
  xvExcelUnknown = 1,
  xvExcel21 = 2,    // plain BIFF2 file
  xvExcel30 = 3,    // plain BIFF3 file
  xvExcel40 = 4,    // plain BIFF4 file
  xvExcel50 = 5,    // compound file with a "Book" stream (BIFF5/BIFF7)
  xvExcel97 = 6,    // compound file with a "Workbook" stream (BIFF8)
  xvExcel2007 = 7,  // Office Open XML package
};

}  // namespace vantrel
