#pragma once
// A worksheet of the workbook reader as a sales-list sheet: its area and its cells' texts.

#include "salesimport/SalesListSheet.h"
#include "workbook/WorksheetData.h"

namespace vantrel {

class TWorksheetSheet : public TSalesListSheet {
 public:
  // How the area is counted. LastIndex: LastRow + 1 rows and LastCol + 1 columns, as the
  // workbook reader answers. UsedRange: the rows and columns of the used area from its first
  // row and column on, as a spreadsheet program counts its used range.
  enum class TArea { LastIndex, UsedRange };

  explicit TWorksheetSheet(const TWorksheetData& sheet, TArea area = TArea::LastIndex);

  int RowCount() const override { return rows_; }
  int ColCount() const override { return cols_; }
  std::string CellText(int row, int col) const override;
  std::optional<double> CellNumber(int row, int col) const override;
  int LastCellRow() const override;

 private:
  const TWorksheetData& sheet_;
  int rows_ = 0, cols_ = 0;
};

}  // namespace vantrel
