/*
 * Holds the binary-side state of a read and starts it. Read clears that state and hands this
 * workbook to a TBiffRecordReader. ReportError passes a numbered error to the handler, then throws
 * it.
 */
#include "workbook/biff/BiffWorkbook.h"

#include "workbook/SharedStrings.h"
#include "workbook/WorksheetData.h"
#include "workbook/XLSError.h"
#include "workbook/biff/BiffRecordReader.h"

namespace vantrel {

TBiffWorkbook::TBiffWorkbook(TWorksheetDataList& worksheets, TSharedStringTable& strings,
                             TStyleSheet& styles)
    : worksheets_(worksheets), strings_(strings), styles_(styles) {}

// The password, the handlers and the model references survive Clear; only what a read fills is
// reset.
void TBiffWorkbook::Clear() {
  sheets_.clear();
  styleRecords_.clear();
  openedWith_.clear();
  version_ = xvNone;
}

void TBiffWorkbook::ReportError(int number, const std::string& text) const {
  if (onError_) onError_(number, text);
  throw EXLSError::Numbered(number, text);
}

void TBiffWorkbook::Read(TStream& source) {
  Clear();
  TBiffRecordReader reader(*this);
  reader.Read(source);
}

}  // namespace vantrel
