/*
 * Tests ParseCellReference on references a worksheet can hold, with dollar signs and either letter
 * case, and on malformed or out-of-range text, which it must refuse.
 */
#include "workbook/xlsx/CellReference.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(CellReference, ParsesWhatAWorksheetCanHoldAndNothingElse) {
  const struct {
    const char* text;
    int col, row;
  } good[] = {{"A1", 0, 0},
              {"$B$2", 1, 1},
              {"b3", 1, 2},
              {"Z9", 25, 8},
              {"AA10", 26, 9},
              {"xfd1048576", 16383, 1048575},
              {"XFD1048576", 16383, 1048575},
              {"M100001", 12, 100000},
              {"$A7", 0, 6}};
  for (const auto& g : good) {
    int col = -1, row = -1;
    EXPECT_TRUE(ParseCellReference(g.text, col, row)) << g.text;
    EXPECT_EQ(col, g.col) << g.text;
    EXPECT_EQ(row, g.row) << g.text;
  }
  // These fail on a column past XFD, a row of 0 or past 1048576, a character just outside the
  // letter ranges, a misplaced dollar, or trailing text.
  for (const char* bad : {"", "1", "A", "$", "A0", "XFE1", "AAAA1", "A1048577", "A12345678", "A1B",
                          "@1", "[1", "`1", "{1", "A-1", "A$", "$$A1", "A 1", "Ä1"}) {
    int col = -1, row = -1;
    EXPECT_FALSE(ParseCellReference(bad, col, row)) << bad;
    // Since col starts at -1, this shows a refused parse left the column unwritten.
    EXPECT_EQ(col, -1) << bad;
  }
}

}  // namespace
}  // namespace vantrel
