/*
 * Adapts a worksheet of the workbook reader to the sales-list sheet. Row and column counts are
 * fixed once, at construction, from the sheet's last indexes. Cell reads turn the 1-based row and
 * column into the store's 0-based column-then-row order.
 */
#include "salesimport/WorksheetSheet.h"

#include <algorithm>

namespace vantrel {

TWorksheetSheet::TWorksheetSheet(const TWorksheetData& sheet, TArea area) : sheet_(sheet) {
  const int lastRow = sheet.LastRow(), lastCol = sheet.LastCol();
  if (lastRow < 0 || lastCol < 0) return;  // no used area: no rows
  int firstRow = 0, firstCol = 0;
  if (area == TArea::UsedRange) {
    firstRow = std::clamp(sheet.DeclaredFirstRow(), 0, lastRow);
    firstCol = std::clamp(sheet.DeclaredFirstCol(), 0, lastCol);
  }
  // With last row 9 and declared first row 2, UsedRange gives 8 rows and LastIndex gives 10.
  rows_ = lastRow - firstRow + 1;
  cols_ = lastCol - firstCol + 1;
}

std::string TWorksheetSheet::CellText(int row, int col) const {
  return sheet_.AsString(col - 1, row - 1);
}

std::optional<double> TWorksheetSheet::CellNumber(int row, int col) const {
  TCellValue value;
  if (!sheet_.Cells().FindCell(col - 1, row - 1, value)) return std::nullopt;
  if (IsNumberKind(value.kind)) return value.number;
  return std::nullopt;
}

int TWorksheetSheet::LastCellRow() const {
  return std::min(rows_, sheet_.Cells().MaxRow() + 1);
}

}  // namespace vantrel
