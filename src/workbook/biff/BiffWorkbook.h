#pragma once
// TBiffWorkbook: the binary side of a workbook read from an .xls file. It runs the read (through
// TBiffRecordReader) into the worksheet list and shared-string table of the workbook model, and
// keeps what belongs to the binary format itself: the sheets in file order (TSheet), the raw
// STYLE record bodies and the password the file was opened with. The style
// records fill the workbook's style sheet.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "workbook/ExcelVersion.h"

namespace vantrel {

class TSharedStringTable;
class TStream;
class TStyleSheet;
class TWorksheetDataList;
class TBiffWorkbook;

// One worksheet of the binary side. Its name is empty until the sheet's BOF gives it.
struct TSheet {
  std::string name;
  int visibility = 0;  // 0 visible, 1 hidden, 2 very hidden
};

// Asked for a password when a workbook is encrypted; may replace the password.
using TPasswordEvent = std::function<void(TBiffWorkbook& sender, std::string& password)>;

class TBiffWorkbook {
 public:
  TBiffWorkbook(TWorksheetDataList& worksheets, TSharedStringTable& strings, TStyleSheet& styles);

  // Reads the file in `source` (a file on disk or bytes in memory), from its position to its
  // end. Failures are EXLSError; cells and sheets read before a failure stay in the model.
  void Read(TStream& source);

  void Clear();

  // The password to open an encrypted file with (empty: the default password is tried).
  void SetPassword(std::string utf8) { password_ = std::move(utf8); }
  const std::string& Password() const { return password_; }
  void SetOnPassword(TPasswordEvent event) { onPassword_ = std::move(event); }
  const TPasswordEvent& OnPassword() const { return onPassword_; }
  // Numbered errors (1002 to 1004) go to this handler when it is set (the reader component's
  // error manager); the read stops after it in any case.
  void SetOnError(std::function<void(int number, const std::string& text)> handler) {
    onError_ = std::move(handler);
  }
  [[noreturn]] void ReportError(int number, const std::string& text) const;
  // The password that opened the file ("VelvetSweatshop" for the default); empty when none.
  const std::string& OpenedWithPassword() const { return openedWith_; }
  void SetOpenedWithPassword(std::string p) { openedWith_ = std::move(p); }

  std::vector<TSheet>& Sheets() { return sheets_; }
  std::vector<std::vector<uint8_t>>& Styles() { return styleRecords_; }  // raw STYLE bodies
  TStyleSheet& StyleSheet() { return styles_; }
  TExcelVersion Version() const { return version_; }
  void SetVersion(TExcelVersion v) { version_ = v; }

  TWorksheetDataList& Worksheets() { return worksheets_; }
  TSharedStringTable& Strings() { return strings_; }

 private:
  TWorksheetDataList& worksheets_;
  TSharedStringTable& strings_;
  TStyleSheet& styles_;
  std::string password_;
  TPasswordEvent onPassword_;
  std::function<void(int, const std::string&)> onError_;
  std::string openedWith_;
  std::vector<TSheet> sheets_;
  std::vector<std::vector<uint8_t>> styleRecords_;
  TExcelVersion version_ = xvNone;
};

}  // namespace vantrel
