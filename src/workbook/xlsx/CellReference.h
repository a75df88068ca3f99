#pragma once
// Cell references of SpreadsheetML (r attributes, ref areas, the dimension): column letters and a
// row number, each optionally preceded by "$". Columns count from A = 0 in base 26 (AA = 26), rows
// from 1 in the text and from 0 here. A reference is valid for columns 0 .. 16,383 and rows
// 0 .. 1,048,575. Column letters are taken in either case.

#include <string>
#include <string_view>

namespace vantrel {

struct TCellArea {
  int firstRow = -1, lastRow = -1, firstCol = -1, lastCol = -1;
  bool Contains(int col, int row) const {
    return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
  }
  bool IsSingleCell() const { return firstRow == lastRow && firstCol == lastCol; }
};

bool ParseCellReference(std::string_view text, int& col, int& row);
// Two references joined by ":" (a sheet name before "!" skipped), or one reference for a
// one-cell area. The corners are put in order.
bool ParseArea(std::string_view text, TCellArea& area);
// "A1" style text of a cell position.
std::string CellReferenceText(int col, int row);

}  // namespace vantrel
