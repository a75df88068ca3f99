#pragma once
// Asks every sheet of a read workbook for the texts the sales-list import asks for: each row up to
// the sheet's last one, the columns its cells cover (at most maxColumns of them).

#include <algorithm>

#include "workbook/XLSReader.h"

namespace vantrel::fuzz {

inline void AskCellTexts(const TXLSReader& reader, int maxColumns) {
  for (int i = 0; i < reader.SheetCount(); ++i) {
    const TXLSWorksheet& sheet = reader.Sheets(i);
    const TXLSCellStore& cells = sheet.Data().Cells();
    for (int r = 0; r <= sheet.LastRow(); ++r) {
      const int columns = std::min(cells.RowColumnCount(r), maxColumns);
      for (int c = 0; c < columns; ++c) (void)sheet.AsString(c, r);
    }
  }
}

}  // namespace vantrel::fuzz
