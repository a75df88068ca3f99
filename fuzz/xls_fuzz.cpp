// The binary workbook reader: the bytes as a whole .xls file (a compound file or a plain BIFF2-4
// file), read into a fresh workbook model, then the stored cells asked for their text.
//
// Bytes that are neither are taken as a workbook stream of records and put into a compound file
// first, as "Book" when their first record is a BIFF5 BOF and as "Workbook" otherwise: so the
// fuzzer works on records directly instead of spending its mutations on the container.

#include <algorithm>
#include <vector>

#include "fuzz/FuzzTarget.h"
#include "tests/workbook/biff/CfbBuilder.h"
#include "workbook/SharedStrings.h"
#include "workbook/StyleSheet.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffWorkbook.h"
#include "workbook/biff/CompoundFile.h"

namespace {

bool IsPlainBiff234(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0x09 && (data[1] == 0x00 || data[1] == 0x02 || data[1] == 0x04);
}

std::vector<uint8_t> AsWorkbookFile(const uint8_t* data, size_t size) {
  if (vantrel::TCompoundFile::HasSignature(data, size) || IsPlainBiff234(data, size))
    return std::vector<uint8_t>(data, data + size);
  const bool biff5 = size >= 6 && data[0] == 0x09 && data[1] == 0x08 && data[4] == 0x00 &&
                     data[5] == 0x05;
  vantrel::test::TCfbBuilder cfb;
  cfb.Add(biff5 ? "Book" : "Workbook", std::vector<uint8_t>(data, data + size));
  return cfb.Build();
}

}  // namespace

VANTREL_FUZZ_TARGET(data, size) {
  vantrel::TSharedStringTable strings;
  vantrel::TWorksheetDataList sheets(&strings);
  vantrel::TStyleSheet styles;
  vantrel::TBiffWorkbook workbook(sheets, strings, styles);
  workbook.ReadData(AsWorkbookFile(data, size));
  // Every cell of the area the import reads (the first 256 columns), up to a budget that keeps
  // one run short whatever the sheet's extent.
  long budget = 1 << 20;
  for (int i = 0; i < sheets.Count() && budget > 0; ++i) {
    const vantrel::TWorksheetData& sheet = sheets.WorksheetData(i);
    const int lastCol = std::min(sheet.LastCol(), 255);
    for (int r = 0; r <= sheet.LastRow() && budget > 0; ++r)
      for (int c = 0; c <= lastCol; ++c, --budget) (void)sheet.AsString(c, r);
  }
}
