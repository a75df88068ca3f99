/*
 * Fills in a workbook's minimum after a read (one Calibri 11 font and one default cell format) and
 * empties every list.
 */
#include "workbook/StyleSheet.h"

namespace vantrel {

void TStyleSheet::Complete() {
  if (fonts.empty()) {
    TXLSFont f;
    f.name = "Calibri";
    f.size = 11;
    fonts.push_back(f);
  }
  if (cellFormats.empty()) cellFormats.emplace_back();
}

void TStyleSheet::Clear() {
  fonts.clear();
  numberFormats.clear();
  cellFormats.clear();
  styleFormats.clear();
  fills.clear();
  borders.clear();
  palette.clear();
}

}  // namespace vantrel
