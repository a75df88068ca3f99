// A whole .xlsx read from memory through the reader component, by the road a file takes after its
// first four bytes, then every sheet asked for the texts the sales-list import asks for: each row
// up to the sheet's last one, the columns its cells cover (at most 64 of them).

#include <algorithm>

#include "fuzz/FuzzTarget.h"
#include "workbook/Stream.h"
#include "workbook/XLSReader.h"

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TMemoryStream stream(data, size);
  vantrel::TXLSReader reader;
  reader.ReadStream(stream);
  for (int i = 0; i < reader.SheetCount(); ++i) {
    const vantrel::TXLSWorksheet& sheet = reader.Sheets(i);
    const vantrel::TXLSCellStore& cells = sheet.Data().Cells();
    for (int r = 0; r <= sheet.LastRow(); ++r) {
      const int columns = std::min(cells.RowColumnCount(r), 64);
      for (int c = 0; c < columns; ++c) (void)sheet.AsString(c, r);
    }
  }
}
