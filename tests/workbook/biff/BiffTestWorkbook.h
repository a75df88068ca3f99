#pragma once
// Builds whole .xls workbooks for tests: a globals substream with its sheet list and shared
// strings, then one substream per sheet, in a compound file; and reads them with the binary reader.

#include <memory>
#include <string>
#include <vector>

#include "BiffBuilder.h"
#include "CfbBuilder.h"
#include "workbook/SharedStrings.h"
#include "workbook/Stream.h"
#include "workbook/StyleSheet.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel::test {

// BIFF8 BOUNDSHEET of a worksheet (type 0) or chart (type 2) with an 8-bit name.
inline TBody BoundSheet8(const std::string& name, uint8_t type = 0, uint8_t visibility = 0) {
  return TBody()
      .U32(0)
      .U8(visibility)
      .U8(type)
      .U8(static_cast<uint8_t>(name.size()))
      .U8(0)
      .Raw(name);
}

// A cell record body: row, column, XF index, then the rest.
inline TBody Cell(uint16_t row, uint16_t col, uint16_t xf = 15) {
  return TBody().U16(row).U16(col).U16(xf);
}

// Reads the bytes as a whole .xls file held in memory.
inline void ReadBytes(TBiffWorkbook& workbook, const std::vector<uint8_t>& file) {
  TMemoryStream stream(file.data(), file.size());
  workbook.Read(stream);
}

struct TReadResult {
  std::unique_ptr<TSharedStringTable> strings = std::make_unique<TSharedStringTable>();
  std::unique_ptr<TWorksheetDataList> sheets = std::make_unique<TWorksheetDataList>(strings.get());
  std::unique_ptr<TStyleSheet> styles = std::make_unique<TStyleSheet>();
  std::unique_ptr<TBiffWorkbook> workbook =
      std::make_unique<TBiffWorkbook>(*sheets, *strings, *styles);
  std::string error;  // empty on success

  TWorksheetData& Sheet(int i) { return sheets->WorksheetData(i); }
  std::string Text(int sheet, int col, int row) { return Sheet(sheet).AsString(col, row); }
};

// Reads a stream of records, in a compound file as "Workbook" (or as a plain file when
// `streamName` is empty).
inline TReadResult ReadRecords(const std::vector<uint8_t>& records,
                               const std::string& streamName = "Workbook") {
  TReadResult r;
  std::vector<uint8_t> file = records;
  if (!streamName.empty()) {
    TCfbBuilder cfb;
    cfb.Add(streamName, records);
    file = cfb.Build();
  }
  try {
    ReadBytes(*r.workbook, file);
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  return r;
}

// Globals with one worksheet named "Sheet1" (BIFF8), then the sheet's BOF; the caller adds the
// sheet's records and its EOF.
inline TBiffBuilder OneSheet8() {
  TBiffBuilder b;
  b.Bof8(0x0005).Rec(0x0085, BoundSheet8("Sheet1")).Eof().Bof8(0x0010);
  return b;
}

}  // namespace vantrel::test
