// Cell records of a worksheet substream: blanks, numbers, labels, shared-string labels, booleans
// and errors, the sheet's declared area and its rows.

#include <algorithm>
#include <cstring>

#include "workbook/CellStore.h"
#include "workbook/SharedStrings.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffRecordReader.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffRk.h"

namespace vantrel {

using namespace biff;

namespace {

constexpr int64_t kMaxBiffRow = 0xFFFF;

}  // namespace

// Cells outside the store's range (a column beyond XFD) cannot be held; they are passed over.
// A cell left of the last one its row holds makes the store rebuild the row, at a cost that
// grows with the row: files write cells left to right, so this is rare, and a file made of cells
// in reverse order runs out of budget instead of taking hours.
bool TBiffRecordReader::CanStore(int col, int row) {
  if (col > TXLSCellStore::kMaxCol) return false;
  const int covered = cells_->RowColumnCount(row);
  if (col < covered) Spend(workLeft_, static_cast<size_t>(covered), "cells out of column order");
  return true;
}

// The declared area is capped at what a worksheet of this format can hold: cell records carry a
// 16-bit row, so no row beyond 65535 can have a cell, and a larger promise would only make the
// caller walk millions of empty rows.
void TBiffRecordReader::HandleDimensions() {
  if (!sheet_ || version_ < xvExcel50) return;
  auto clampRow = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1, kMaxBiffRow));
  };
  auto clampCol = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1, TXLSCellStore::kMaxCol));
  };
  if (version_ >= xvExcel97) {
    if (length_ < 12) return;
    sheet_->SetDimension(clampRow(U32(0)), clampRow(int64_t{U32(4)} - 1), clampCol(U16(8)),
                         clampCol(int64_t{U16(10)} - 1));
  } else {
    if (length_ < 8) return;
    sheet_->SetDimension(clampRow(U16(0)), clampRow(int64_t{U16(2)} - 1), clampCol(U16(4)),
                         clampCol(int64_t{U16(6)} - 1));
  }
}

void TBiffRecordReader::HandleRow() {
  if (!cells_ || length_ < 16) return;
  const int row = U16(0);
  const uint8_t options = body_[12];
  const uint16_t style = (options & 0x80) ? static_cast<uint16_t>((U16(14) & 0x0FFF) + 1) : 0;
  TRowAttributes a = cells_->StoreRow(row, style);
  a.height = U16(6);
  a.outlineLevel = options & 7;
  a.flags = static_cast<uint8_t>(((options & 0x10) ? kRowCollapsed : 0) |
                                 ((options & 0x20) ? kRowHidden : 0) |
                                 ((options & 0x40) ? kRowCustomHeight : 0));
  cells_->SetRowAttributes(row, a);
}

void TBiffRecordReader::HandleBlank() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  cells_->StoreBlank(U16(2), U16(0), static_cast<uint16_t>(U16(4) + 1));
}

void TBiffRecordReader::HandleMulBlank() {
  if (!cells_ || length_ < 6) return;
  const int row = U16(0), first = U16(2);
  const int n = (length_ - 6) / 2;
  for (int i = 0; i < n && CanStore(first + i, row); ++i)
    cells_->StoreBlank(first + i, row, static_cast<uint16_t>(U16(4 + 2 * size_t(i)) + 1));
}

void TBiffRecordReader::HandleNumber() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  cells_->StoreNumber(U16(2), U16(0), F64(6), static_cast<uint16_t>(U16(4) + 1));
}

void TBiffRecordReader::HandleRk() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  cells_->StoreNumber(U16(2), U16(0), RkValue(U32(6)), static_cast<uint16_t>(U16(4) + 1));
}

void TBiffRecordReader::HandleMulRk() {
  if (!cells_ || length_ < 6) return;
  const int row = U16(0), first = U16(2);
  const int n = (length_ - 6) / 6;
  for (int i = 0; i < n && CanStore(first + i, row); ++i) {
    const size_t at = 4 + 6 * size_t(i);
    cells_->StoreNumber(first + i, row, RkValue(U32(at + 2)), static_cast<uint16_t>(U16(at) + 1));
  }
}

void TBiffRecordReader::HandleLabel() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  const size_t count = U16(6);
  std::string text;
  if (version_ >= xvExcel97) {
    text = StringAt(9, count, body_[8] == 1);
  } else if (body_[8] == 0 && count > 0) {
    text = Text8At(9, count);
  } else if (body_[8] == 1 && count > 0) {
    text = StringAt(9, count, true);
  } else {
    text = Text8At(8, count);
  }
  cells_->StoreString(U16(2), U16(0), text, static_cast<uint16_t>(U16(4) + 1));
}

void TBiffRecordReader::HandleLabelSst() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  const uint32_t index = U32(6);
  const uint16_t style = static_cast<uint16_t>(U16(4) + 1);
  // An index beyond the table gives an empty string rather than a reference to nothing. (No
  // string is released during a read, so every index below the count is in use.)
  if (index >= static_cast<uint32_t>(strings_.Count()))
    cells_->StoreString(U16(2), U16(0), "", style);
  else
    cells_->StoreStringIndex(U16(2), U16(0), index, style);
}

void TBiffRecordReader::HandleBoolErr() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  const uint16_t style = static_cast<uint16_t>(U16(4) + 1);
  if (body_[7])
    cells_->StoreError(U16(2), U16(0), ErrorCodeFromXls(body_[6]), style);
  else
    cells_->StoreBoolean(U16(2), U16(0), body_[6] != 0, style);
}

// BIFF2 cells: row, column, three attribute bytes, then the value; they carry no XF index.
void TBiffRecordReader::HandleBiff2Cell() {
  if (!cells_ || !CanStore(U16(2), U16(0))) return;
  const int row = U16(0), col = U16(2);
  switch (id_) {
    case kBlank2:
      cells_->StoreBlank(col, row, 0);
      break;
    case kInteger2:
      cells_->StoreNumber(col, row, U16(7), 0);
      break;
    case kNumber2:
      cells_->StoreNumber(col, row, F64(7), 0);
      break;
    case kLabel2:
      cells_->StoreString(col, row, Text8At(8, body_[7]), 0);
      break;
    case kBoolErr2:
      if (body_[8])
        cells_->StoreError(col, row, ErrorCodeFromXls(body_[7]), 0);
      else
        cells_->StoreBoolean(col, row, body_[7] != 0, 0);
      break;
    default:
      break;
  }
}

}  // namespace vantrel
