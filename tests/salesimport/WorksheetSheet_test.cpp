#include "salesimport/WorksheetSheet.h"

#include <gtest/gtest.h>

#include "workbook/SharedStrings.h"

namespace vantrel {
namespace {

TEST(WorksheetSheet, AreaAndCellsOfTheReadersWorksheet) {
  TSharedStringTable strings;
  TWorksheetData ws(0, 1, &strings);
  TWorksheetSheet empty(ws);
  EXPECT_EQ(empty.RowCount(), 0);
  EXPECT_EQ(empty.ColCount(), 0);

  ws.SetDimension(1, 4, 1, 5);  // B2:F5 declared
  ws.Cells().StoreString(1, 1, "螺纹钢", 0);
  ws.Cells().StoreNumber(7, 1, 1010101010000000000.0, 0);
  ws.Cells().StoreNumber(5, 2, 113, 0);
  ws.Cells().StoreBoolean(2, 2, true, 0);
  TWorksheetSheet sheet(ws);
  EXPECT_EQ(sheet.RowCount(), 5);  // rows 1 to 5 (LastRow 4)
  EXPECT_EQ(sheet.ColCount(), 8);  // the stored H cell widens the area
  EXPECT_EQ(sheet.CellText(2, 2), "螺纹钢");
  EXPECT_EQ(sheet.CellText(2, 8), "1.01010101E18");
  EXPECT_EQ(sheet.CellNumber(2, 8), 1010101010000000000.0);
  EXPECT_EQ(sheet.CellNumber(3, 6), 113.0);
  EXPECT_EQ(sheet.CellText(3, 3), "TRUE");
  EXPECT_EQ(sheet.CellNumber(3, 3), std::nullopt);
  EXPECT_EQ(sheet.CellNumber(2, 2), std::nullopt);
  EXPECT_EQ(sheet.CellText(9, 9), "");

  // Counted as a used range: from the first declared row and column on.
  TWorksheetSheet used(ws, TWorksheetSheet::TArea::UsedRange);
  EXPECT_EQ(used.RowCount(), 4);
  EXPECT_EQ(used.ColCount(), 7);
}

}  // namespace
}  // namespace vantrel
