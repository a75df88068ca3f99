/*
 * Reads a single-sheet BIFF4 stream into the workbook. It creates and registers "Sheet1", points
 * the cell reader at it and seeds the style reader with the 34 built-in formats. It then walks the
 * records from the start of the stream, sending each one by its id to the text, cell, formula or
 * style readers. Every handler reads the body from in_.record. The loop ends at EOF, at a short
 * header or at an over-long record, with no error raised in any of these cases.
 */
#include "workbook/biff/Biff4Reader.h"

#include <cstdio>

#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffCellReader.h"
#include "workbook/biff/BiffFormulaReader.h"
#include "workbook/biff/BiffInput.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffStyleReader.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel {

using namespace biff;

namespace {

// The built-in number formats of a BIFF4 file, replaced in order by its FORMAT records.
const char* const kBiff4Formats[34] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "\"$\"#,##0_);(\"$\"#,##0)",
    "\"$\"#,##0_);[Red](\"$\"#,##0)",
    "\"$\"#,##0.00_);(\"$\"#,##0.00)",
    "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/??",
    "m/d/yy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy h:mm",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "##0.0E+0",
    "@",
    "#,##0_);(#,##0)",
    "#,##0.00_);(#,##0.00)",
};

}  // namespace

void TBiff4Reader::Read() {
  // The text decoder and the workbook both get xvExcel50, so the shared readers take the branches
  // for that version.
  in_.text.SetVersion(xvExcel50);
  wb_.SetVersion(xvExcel50);
  TWorksheetData& sheet = wb_.Worksheets().AddWorksheet();
  sheet.SetName("Sheet1");
  wb_.Sheets().push_back({"Sheet1", 0});
  cells_.BeginSheet(sheet);
  // FORMAT records then replace these entries in order.
  styles_.BeginBiff4Formats({std::begin(kBiff4Formats), std::end(kBiff4Formats)});

  TBiffRecord& r = in_.record;
  // Reading always starts from the first byte, whatever the stream's position was.
  in_.stream.Seek(0, SEEK_SET);
  for (;;) {
    uint8_t header[4];
    // A header of fewer than four bytes ends the read; the cells stored so far are kept.
    if (in_.stream.ReadHeader(header) < 4) return;
    // Both fields are little-endian: header bytes 34 12 10 00 give id 0x1234 and length 16.
    r.SetHeader(static_cast<uint16_t>(header[0] | header[1] << 8),
                static_cast<uint16_t>(header[2] | header[3] << 8));
    // The over-long body is never read, so everything after it in the stream is dropped.
    if (r.Length() > kMaxBody) return;
    r.ReadBody(in_.stream);
    switch (r.Id()) {
      case kEof:
        return;
      case kCodePage:
        in_.text.ReadCodePage(r);
        break;
      case kPalette:
        styles_.Palette();
        break;
      case kMulRk:
        cells_.MulRk();
        break;
      case kMulBlank:
        cells_.MulBlank();
        break;
      case kBlank:
        cells_.Blank();
        break;
      case kNumber:
        cells_.Number();
        break;
      case kBoolErr:
        cells_.BoolErr();
        break;
      case kRow:
        cells_.Row();
        break;
      case kRk:
        cells_.Rk();
        break;
      case kLabel:
        cells_.LabelBiff4();
        break;
      case kFormula4:
        formulas_.Formula();
        break;
      case kFont34:
        styles_.Font34();
        break;
      case kFormat:
        styles_.FormatBiff4();
        break;
      case kXf4:
        styles_.Xf34();
        break;
      // Other ids are passed over; their bodies were already consumed, so the next pass starts at
      // the next header.
      default:
        break;
    }
  }
}

}  // namespace vantrel
