// The plain BIFF4 worksheet: a simple loop of its own over the records of one sheet, with the
// number formats of the file numbered after the workbook's own.

#include <cstring>

#include "workbook/CellStore.h"
#include "workbook/StyleSheet.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffRecordReader.h"
#include "workbook/biff/BiffRecords.h"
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

void TBiffRecordReader::ReadBiff4() {
  version_ = xvExcel50;
  wb_.SetVersion(version_);
  maxRecord_ = 2080;
  TWorksheetData& sheet = wb_.Worksheets().AddWorksheet();
  sheet.SetName("Sheet1");
  wb_.Sheets().push_back({"Sheet1", 0});
  sheet_ = &sheet;
  cells_ = &sheet.Cells();
  biff4Formats_.assign(std::begin(kBiff4Formats), std::end(kBiff4Formats));
  // The file's formats are numbered after every id the style sheet holds.
  biff4FormatOffset_ =
      styles_.numberFormats.empty() ? 0 : styles_.numberFormats.rbegin()->first + 1;
  size_t nextFormat = 0;

  stream_.Seek(0, SEEK_SET);
  for (;;) {
    uint8_t header[4];
    if (stream_.ReadHeader(header) < 4) return;
    id_ = static_cast<uint16_t>(header[0] | header[1] << 8);
    length_ = static_cast<uint16_t>(header[2] | header[3] << 8);
    if (length_ > maxRecord_) return;
    ReadRecordBody();
    switch (id_) {
      case kEof:
        return;
      case kCodePage:
        HandleCodePage();
        break;
      case kPalette:
        HandlePalette();
        break;
      case kMulRk:
        HandleMulRk();
        break;
      case kMulBlank:
        HandleMulBlank();
        break;
      case kBlank:
        HandleBlank();
        break;
      case kNumber:
        HandleNumber();
        break;
      case kBoolErr:
        HandleBoolErr();
        break;
      case kRow:
        HandleRow();
        break;
      case kRk:
        HandleRk();
        break;
      case kLabel:
        if (CanStore(U16(2), U16(0)))
          cells_->StoreString(U16(2), U16(0), Text8At(8, U16(6)),
                              static_cast<uint16_t>(U16(4) + 1));
        break;
      case kFormula4:
        HandleFormula();
        break;
      case kFont34:
        HandleFont34();
        break;
      case kFormat: {
        std::string text = Text8At(3, body_[2]);
        if (nextFormat < biff4Formats_.size())
          biff4Formats_[nextFormat] = std::move(text);
        else
          biff4Formats_.push_back(std::move(text));
        ++nextFormat;
        break;
      }
      case kXf4:
        HandleXf34();
        break;
      default:
        break;
    }
  }
}

}  // namespace vantrel
