#pragma once
// One worksheet of a sales list as the import reads it: how many rows and columns it has and the
// text of each cell. The workbook reader and the fallback reading both answer through this.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class TSalesListSheet {
 public:
  virtual ~TSalesListSheet() = default;
  // Rows and columns of the area to read (row 1 is the header row).
  virtual int RowCount() const = 0;
  virtual int ColCount() const = 0;
  // The cell's text (numbers in general float form, empty for an empty or missing cell); row and
  // column are 1-based.
  virtual std::string CellText(int row, int col) const = 0;
  // The cell's value when it holds a number (a numeric formula result included).
  virtual std::optional<double> CellNumber(int row, int col) const = 0;
  // The last row that may hold a cell: rows below it are empty whatever RowCount says, so a look
  // through the rest of a sheet that declares far more rows than it holds can stop there.
  virtual int LastCellRow() const { return RowCount(); }
};

// Opens a workbook and gives its first worksheet; throws with the reader's message on failure.
using TSalesListOpener = std::function<std::unique_ptr<TSalesListSheet>(const std::string& path)>;

}  // namespace vantrel
