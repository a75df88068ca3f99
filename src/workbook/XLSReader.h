#pragma once
// The workbook reader component: reads an .xlsx or .xls file into an in-memory workbook (a list of
// worksheets with their cell stores, one shared-string table, one style sheet) and answers for its
// worksheets. The road is chosen by the file name and the first four bytes of the file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "workbook/ExcelVersion.h"
#include "workbook/SharedStrings.h"
#include "workbook/Stream.h"
#include "workbook/StyleSheet.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffWorkbook.h"

namespace vantrel {

// The reader's numbered errors and warnings. A message reads "E" or "W", the number, ": " and the
// text, for example "E1004: File is encrypted, password is wrong.".
class TXLSErrorManager {
 public:
  // The text of a numbered error or warning ("" for numbers it does not know).
  static std::string Text(int number);
  static std::string Message(bool error, int number, const std::string& text);

  // Raises EXLSError with the message, unless an error event is assigned (which then gets it).
  void Error(int number, const std::string& text);
  void Error(int number) { Error(number, Text(number)); }
  // Counts the warning and passes it to the warning event, if any. Warning 2001 (faults found
  // while parsing an .xlsx part) is dropped without being counted.
  void Warning(int number, const std::string& text);
  static constexpr int kPartFaultWarning = 2001;

  int WarningCount() const { return warnings_; }
  void Clear() { warnings_ = 0; }

  std::function<void(const std::string& message)> OnError;
  std::function<void(const std::string& message)> OnWarning;

 private:
  int warnings_ = 0;
};

// The data behind the workbook.
class TWorkbookData {
 public:
  TWorkbookData() : worksheets(&strings) {}
  TWorkbookData(const TWorkbookData&) = delete;
  TWorkbookData& operator=(const TWorkbookData&) = delete;

  std::string filename;
  TExcelVersion version = xvExcel2007;
  TStyleSheet styles;
  TSharedStringTable strings;
  TWorksheetDataList worksheets;

  // Chart sheets are listed with the worksheets (they keep their place in the workbook's order)
  // but hold no cells.
  void MarkChartSheet(int index);
  bool IsChartSheet(int index) const;

  bool Reading() const { return reading_; }
  void BeginRead() { reading_ = true; }
  // Ends the reading mode: the style sheet is completed and the text index of the shared strings
  // rebuilt.
  void EndRead();
  void Clear();

 private:
  bool reading_ = false;
  std::vector<int> chartSheets_;
};

// One worksheet as the program sees it.
class TXLSWorksheet {
 public:
  TXLSWorksheet(TWorkbookData& workbook, int index)
      : workbook_(&workbook), data_(&workbook.worksheets.WorksheetData(index)) {}

  const std::string& Name() const { return data_->Name(); }
  int Index() const { return data_->Index(); }
  bool IsChartSheet() const { return workbook_->IsChartSheet(data_->Index()); }
  // The last row and column of the sheet: the larger of the area the file declares and the extent
  // of the stored cells; -1 when there is neither.
  int LastRow() const { return data_->LastRow(); }
  int LastCol() const { return data_->LastCol(); }
  std::string AsString(int col, int row) const { return data_->AsString(col, row); }
  TWorksheetData& Data() { return *data_; }
  const TWorksheetData& Data() const { return *data_; }

 private:
  TWorkbookData* workbook_;
  TWorksheetData* data_;
};

// The worksheet list and its operations.
class TXLSWorkbook {
 public:
  TXLSWorkbook();
  virtual ~TXLSWorkbook();
  TXLSWorkbook(const TXLSWorkbook&) = delete;
  TXLSWorkbook& operator=(const TXLSWorkbook&) = delete;

  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  // "List index out of bounds (%d)" outside 0 .. SheetCount() - 1.
  TXLSWorksheet& Sheets(int index);
  const TXLSWorksheet& Sheets(int index) const;
  // Empties the workbook and adds `count` (clamped to 0 .. 255) empty worksheets named "Sheet"
  // and a number that makes the name unique.
  void Clear(int count);

  TWorkbookData& Data() { return data_; }
  const TWorkbookData& Data() const { return data_; }

 protected:
  // Builds one worksheet object per worksheet data object.
  void BuildSheets();

  TWorkbookData data_;
  std::vector<std::unique_ptr<TXLSWorksheet>> sheets_;
  std::string sheetBaseName_ = "Sheet";
};

class TXLSReader : public TXLSWorkbook {
 public:
  // A new reader holds one empty worksheet, "Sheet1".
  TXLSReader();
  ~TXLSReader() override;

  const std::string& Filename() const { return data_.filename; }
  void SetFilename(const std::string& filename) { data_.filename = filename; }
  TExcelVersion Version() const { return data_.version; }
  TXLSErrorManager& Errors() { return errors_; }
  // Asked for the password of an encrypted .xls file (none: the default password is tried).
  void SetOnPassword(TPasswordEvent event) { onPassword_ = std::move(event); }
  // The binary side of the last .xls read; null after any other read.
  TBiffWorkbook* BiffWorkbook() { return biff_.get(); }

  // Reads the file named by Filename(). On success the worksheet list holds the file's sheets in
  // file order; on failure an EXLSError (or the failing step's exception) carries the message and
  // the workbook is left partly filled or empty.
  void Read();
  // Reads a workbook from a stream already open (bytes in memory, for instance), by the road the
  // file's first four bytes choose: .xlsx after a ZIP local header, else the binary road. The
  // stream must be positioned at its start; Filename() is left as it is.
  void ReadStream(TStream& stream);

 protected:
  // The .xlsx road: the stream starts with a ZIP local header.
  void ReadXlsx(TStream& stream);
  // The .xls road, by extension or by signature, after StartRead.
  void ReadBinary(TStream& stream);
  // Clears the workbook to zero sheets and enters the reading mode.
  void StartRead(TExcelVersion version);
  // Builds the worksheet objects and leaves the reading mode.
  void AfterRead();

  TXLSErrorManager errors_;
  TPasswordEvent onPassword_;
  std::unique_ptr<TBiffWorkbook> biff_;
};

}  // namespace vantrel
