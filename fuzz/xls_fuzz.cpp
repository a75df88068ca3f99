// The binary workbook reader: the bytes as a whole .xls file (a compound file or a plain BIFF2-4
// file), read into a fresh workbook model, then every stored cell asked for its text.

#include <vector>

#include "fuzz/FuzzTarget.h"
#include "workbook/SharedStrings.h"
#include "workbook/StyleSheet.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffWorkbook.h"

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TSharedStringTable strings;
  vantrel::TWorksheetDataList sheets(&strings);
  vantrel::TStyleSheet styles;
  vantrel::TBiffWorkbook workbook(sheets, strings, styles);
  workbook.ReadData(std::vector<uint8_t>(data, data + size));
  for (int i = 0; i < sheets.Count(); ++i) {
    const vantrel::TWorksheetData& sheet = sheets.WorksheetData(i);
    for (int r = 0; r <= sheet.Cells().MaxRow(); ++r)
      for (int c = 0; c <= sheet.Cells().MaxCol() && c < 256; ++c) (void)sheet.AsString(c, r);
  }
}
