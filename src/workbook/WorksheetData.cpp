/*
 * Holds each worksheet's identity, declared used area and cell store. A list creates the
 * worksheets in order, numbers them by position and gives each one the shared-string table.
 */
#include "workbook/WorksheetData.h"

#include <algorithm>

#include "base/Format.h"
#include "workbook/XLSError.h"

namespace vantrel {

TWorksheetData::TWorksheetData(int index, int sheetId, TSharedStringTable* strings)
    : index_(index), sheetId_(sheetId), cells_(strings) {}

void TWorksheetData::SetDimension(int firstRow, int lastRow, int firstCol, int lastCol) {
  firstRow_ = firstRow;
  lastRow_ = lastRow;
  firstCol_ = firstCol;
  lastCol_ = lastCol;
}

int TWorksheetData::LastRow() const {
  return std::max(lastRow_, cells_.MaxRow());
}

int TWorksheetData::LastCol() const {
  return std::max(lastCol_, cells_.MaxCol());
}

TWorksheetData& TWorksheetDataList::AddWorksheet(int sheetId) {
  const int index = Count();
  // Without a given id, the third sheet added (index 2) gets id 3.
  if (sheetId == -1) sheetId = index + 1;
  sheets_.push_back(std::make_unique<TWorksheetData>(index, sheetId, strings_));
  return *sheets_.back();
}

TWorksheetData& TWorksheetDataList::WorksheetData(int index) {
  if (index < 0 || index >= Count())
    throw EXLSError(TXLSErrorKind::OutOfRange, Format("List index out of bounds (%d)", index));
  return *sheets_[static_cast<size_t>(index)];
}

const TWorksheetData& TWorksheetDataList::WorksheetData(int index) const {
  // The const form reuses the checked lookup and throws the same out-of-bounds error.
  return const_cast<TWorksheetDataList*>(this)->WorksheetData(index);
}

}  // namespace vantrel
