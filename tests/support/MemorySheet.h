/*
 * Serves a TSalesListSheet from rows held in memory, so import tests can build sheets without a
 * workbook file. A cell is empty, a text or a number, and positions are 1-based. Area can report a
 * larger or smaller area than the stored cells, while LastCellRow never goes past the stored rows.
 */
#pragma once
// A sales-list worksheet held in memory: cells are texts or numbers, the area is given.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/NumberText.h"
#include "salesimport/SalesListSheet.h"

namespace vantrel::test {

using TCell = std::variant<std::monostate, std::string, double>;

class TMemorySheet : public TSalesListSheet {
 public:
  // Rows from row 1 (the header); the area is the longest row by the number of rows.
  explicit TMemorySheet(std::vector<std::vector<TCell>> rows) : rows_(std::move(rows)) {
    rowCount_ = static_cast<int>(rows_.size());
    for (const auto& r : rows_) colCount_ = std::max(colCount_, static_cast<int>(r.size()));
  }
  // Replaces the reported area, e.g. to claim more rows than are stored; cells outside the stored
  // rows read as empty. Returns the sheet so the call can be chained after construction.
  TMemorySheet& Area(int rows, int cols) {
    rowCount_ = rows;
    colCount_ = cols;
    return *this;
  }

  int RowCount() const override { return rowCount_; }
  int ColCount() const override { return colCount_; }
  std::string CellText(int row, int col) const override {
    const TCell* c = Find(row, col);
    if (!c) return "";
    if (const auto* s = std::get_if<std::string>(c)) return *s;
    // Number cells read as text through FloatToText.
    if (const auto* d = std::get_if<double>(c)) return FloatToText(*d);
    return "";
  }
  // Only number cells give a value; a text that looks like a number gives nullopt.
  std::optional<double> CellNumber(int row, int col) const override {
    const TCell* c = Find(row, col);
    if (c)
      if (const auto* d = std::get_if<double>(c)) return *d;
    return std::nullopt;
  }
  // The smaller of the area's rows and the stored rows: Area(10, 8) over 3 stored rows gives 3.
  int LastCellRow() const override { return std::min(rowCount_, static_cast<int>(rows_.size())); }

 private:
  // Maps a 1-based row and column onto the vectors; a position outside them, or past the end of a
  // shorter row, gives null.
  const TCell* Find(int row, int col) const {
    if (row < 1 || row > static_cast<int>(rows_.size())) return nullptr;
    const auto& r = rows_[static_cast<size_t>(row - 1)];
    if (col < 1 || col > static_cast<int>(r.size())) return nullptr;
    return &r[static_cast<size_t>(col - 1)];
  }

  std::vector<std::vector<TCell>> rows_;
  int rowCount_ = 0, colCount_ = 0;
};

}  // namespace vantrel::test
