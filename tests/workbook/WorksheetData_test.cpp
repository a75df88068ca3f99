/*
 * Tests worksheet data held in a list that shares one string table. These tests cover empty
 * sheets, sheet ids and indexes, bounds on lookup, and how LastRow and LastCol combine a declared
 * dimension with the cells actually stored.
 */
#include "workbook/WorksheetData.h"

#include <gtest/gtest.h>

#include "workbook/SharedStrings.h"
#include "workbook/XLSError.h"

namespace vantrel {
namespace {

TEST(WorksheetData, NewSheetIsEmpty) {
  TSharedStringTable sst;
  TWorksheetDataList list(&sst);
  TWorksheetData& sheet = list.AddWorksheet();
  EXPECT_EQ(sheet.LastRow(), -1);
  EXPECT_EQ(sheet.LastCol(), -1);
  EXPECT_EQ(sheet.AsString(0, 0), "");
  EXPECT_EQ(sheet.SheetId(), 1);
  EXPECT_EQ(list.AddWorksheet(7).SheetId(), 7);
  // With three sheets, the default id here is 3 and not one past the 7 given earlier.
  EXPECT_EQ(list.AddWorksheet().SheetId(), 3);
  EXPECT_EQ(list.WorksheetData(2).Index(), 2);
  try {
    // Only indexes 0 to 2 exist, so index 3 throws.
    list.WorksheetData(3);
    ADD_FAILURE();
  } catch (const EXLSError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (3)");
  }
}

TEST(WorksheetData, LastRowAndColumnCoverDeclaredAreaAndStoredCells) {
  TSharedStringTable sst;
  TWorksheetDataList list(&sst);
  TWorksheetData& sheet = list.AddWorksheet();
  // Column comes before row: this stores column 2 of row 0.
  sheet.Cells().StoreNumber(2, 0, 1, 0);
  EXPECT_EQ(sheet.LastRow(), 0);  // no declared area: the stored cells alone
  EXPECT_EQ(sheet.LastCol(), 2);
  sheet.SetDimension(0, 0, 0, 0);  // a writer that declares "A1" for a larger sheet
  // Column 12, row 40 lies past the declared A1, so the stored cells decide the extent.
  sheet.Cells().StoreBlank(12, 40, 3);
  EXPECT_EQ(sheet.LastRow(), 40);
  EXPECT_EQ(sheet.LastCol(), 12);
  sheet.SetDimension(0, 99, 0, 20);  // a declared area larger than the cells
  EXPECT_EQ(sheet.LastRow(), 99);
  EXPECT_EQ(sheet.LastCol(), 20);
  EXPECT_EQ(sheet.DeclaredLastRow(), 99);
}

}  // namespace
}  // namespace vantrel
