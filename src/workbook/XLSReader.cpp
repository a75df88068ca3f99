/*
 * Reads a workbook from a file or stream into TWorkbookData and hands out its worksheets through
 * TXLSWorksheet objects that point into that data. Read sends .xls and .xlm names to the binary
 * reader and everything else to ReadStream, which chooses by the first four bytes. Each road runs
 * StartRead (empty the workbook, enter reading mode), fills data_, then AfterRead (build the sheet
 * objects, leave reading mode). Binary-reader errors pass through TXLSErrorManager, which throws
 * unless OnError is assigned.
 */
#include "workbook/XLSReader.h"

#include <algorithm>
#include <cstring>

#include "base/Format.h"
#include "workbook/XLSError.h"
#include "workbook/xlsx/XlsxReader.h"

namespace vantrel {

// ---- TXLSErrorManager ----

std::string TXLSErrorManager::Text(int number) {
  // Only these three numbers have a text; any other number gives an empty string.
  switch (number) {
    case 1002:
      return "Unknown type of encryption";
    case 1004:
      return "File is encrypted, password is wrong.";
    case 2001:
      return "XML read error: \"%s\"";
    default:
      return std::string();
  }
}

std::string TXLSErrorManager::Message(bool error, int number, const std::string& text) {
  return EXLSError::NumberedText(error, number, text);
}

void TXLSErrorManager::Error(int number, const std::string& text) {
  const std::string message = Message(true, number, text);
  if (OnError) {
    OnError(message);
    return;
  }
  // When OnError is assigned, Error returns normally and the caller goes on reading.
  throw EXLSError::Numbered(number, text);
}

void TXLSErrorManager::Warning(int number, const std::string& text) {
  // This warning returns before the count, so WarningCount never includes it.
  if (number == kPartFaultWarning) return;
  ++warnings_;
  if (OnWarning) OnWarning(Message(false, number, text));
}

// ---- TWorkbookData ----

void TWorkbookData::MarkChartSheet(int index) {
  // A duplicate index is ignored, so each chart sheet appears in the list once.
  if (!IsChartSheet(index)) chartSheets_.push_back(index);
}

bool TWorkbookData::IsChartSheet(int index) const {
  return std::find(chartSheets_.begin(), chartSheets_.end(), index) != chartSheets_.end();
}

void TWorkbookData::EndRead() {
  styles.Complete();
  strings.DropIndex();
  reading_ = false;
}

void TWorkbookData::Clear() {
  worksheets.Clear();
  strings.Clear();
  styles.Clear();
  chartSheets_.clear();
  reading_ = false;
}

// ---- TXLSWorkbook ----

TXLSWorkbook::TXLSWorkbook() = default;
TXLSWorkbook::~TXLSWorkbook() = default;

TXLSWorksheet& TXLSWorkbook::Sheets(int index) {
  if (index < 0 || index >= SheetCount())
    throw EXLSError(TXLSErrorKind::OutOfRange, Format("List index out of bounds (%d)", index));
  return *sheets_[static_cast<size_t>(index)];
}

const TXLSWorksheet& TXLSWorkbook::Sheets(int index) const {
  // Delegates to the non-const overload so both share the same bounds check.
  return const_cast<TXLSWorkbook*>(this)->Sheets(index);
}

void TXLSWorkbook::BuildSheets() {
  sheets_.clear();
  for (int i = 0; i < data_.worksheets.Count(); ++i)
    sheets_.push_back(std::make_unique<TXLSWorksheet>(data_, i));
}

void TXLSWorkbook::Clear(int count) {
  // The sheet objects hold pointers into data_, so they are dropped before the data they point to.
  sheets_.clear();
  data_.Clear();
  count = std::clamp(count, 0, 255);
  for (int n = 0; n < count; ++n) {
    const int have = data_.worksheets.Count();
    std::string name;
    // For example, with "Sheet1" and "Sheet3" present (have = 2), the first try "Sheet3" is taken
    // and the second, "Sheet4", is used; at most 1001 numbers are tried.
    for (int tries = 0; tries < 1001 && name.empty(); ++tries) {
      std::string candidate = sheetBaseName_ + std::to_string(have + 1 + tries);
      bool taken = false;
      for (int i = 0; i < have; ++i)
        taken = taken || data_.worksheets.WorksheetData(i).Name() == candidate;
      if (!taken) name = std::move(candidate);
    }
    if (name.empty()) throw EXLSError("Can not create unique worksheet name");
    data_.worksheets.AddWorksheet().SetName(name);
  }
  BuildSheets();
}

// ---- TXLSReader ----

TXLSReader::TXLSReader() {
  // Clear(1) with the "Sheet" base name gives the single sheet "Sheet1".
  Clear(1);
}

TXLSReader::~TXLSReader() = default;

void TXLSReader::StartRead(TExcelVersion version) {
  // Dropping the binary workbook here makes BiffWorkbook() null after any read that is not binary.
  biff_.reset();
  data_.version = version;
  Clear(0);
  // Warnings counted by an earlier read are reset.
  errors_.Clear();
  data_.BeginRead();
}

void TXLSReader::AfterRead() {
  BuildSheets();
  data_.EndRead();
}

void TXLSReader::Read() {
  const std::string filename = data_.filename;
  std::string extension;
  const size_t dot = filename.rfind('.');
  const size_t slash = filename.rfind('/');
  // Only a dot after the last slash counts, so "dir.v/book" has no extension; ASCII capitals are
  // lowered, so ".XLS" matches.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    extension = filename.substr(dot);
    for (char& c : extension)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  if (extension == ".xls" || extension == ".xlm") {
    // The workbook is emptied before the file is opened: a file that cannot be opened leaves
    // no sheet behind.
    StartRead(xvExcel97);
    TFileStream stream(filename);
    ReadBinary(stream);
    return;
  }
  // StartRead runs later, inside ReadStream, once the signature has chosen the road.
  data_.version = xvExcel2007;
  TFileStream stream(filename);
  ReadStream(stream);
}

void TXLSReader::ReadStream(TStream& stream) {
  data_.version = xvExcel2007;
  uint8_t signature[4] = {};
  const size_t got = stream.ReadFully(signature, 4);
  // Rewinding lets the chosen reader start at byte 0 again.
  stream.Seek(0);
  static constexpr uint8_t kZipLocalHeader[4] = {0x50, 0x4B, 0x03, 0x04};
  // A stream shorter than four bytes takes the binary road.
  if (got == 4 && std::memcmp(signature, kZipLocalHeader, 4) == 0) {
    ReadXlsx(stream);
  } else {
    StartRead(xvExcel97);
    ReadBinary(stream);
  }
}

void TXLSReader::ReadXlsx(TStream& stream) {
  StartRead(xvExcel2007);
  TXLSReadXLSX reader(data_);
  reader.Read(stream);
  AfterRead();
}

void TXLSReader::ReadBinary(TStream& stream) {
  biff_ = std::make_unique<TBiffWorkbook>(data_.worksheets, data_.strings, data_.styles);
  biff_->SetOnPassword(onPassword_);
  // Routing through errors_ means that, with OnError assigned, binary errors are reported without
  // stopping the read.
  biff_->SetOnError([this](int number, const std::string& text) { errors_.Error(number, text); });
  biff_->Read(stream);
  AfterRead();
}

}  // namespace vantrel
