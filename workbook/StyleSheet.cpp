/*
 * Keeps the workbook's style tables: FindOrAddFont searches fonts linearly for an equal one before
 * appending, Complete supplies defaults, and Clear empties every table.
 */
#include "workbook/StyleSheet.h"

namespace vantrel {

int TStyleSheet::FindOrAddFont(const TXLSFont& font) {
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == font) return static_cast<int>(i);
  fonts.push_back(font);
  return static_cast<int>(fonts.size() - 1);
}

void TStyleSheet::Complete() {
  // A sheet with no fonts or cell formats gets one default of each, so index 0 is always valid.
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
