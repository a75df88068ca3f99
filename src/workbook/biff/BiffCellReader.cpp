#include "workbook/biff/BiffCellReader.h"

#include <algorithm>

#include "workbook/CellStore.h"
#include "workbook/SharedStrings.h"
#include "workbook/WorksheetData.h"
#include "workbook/biff/BiffInput.h"
#include "workbook/biff/BiffRecords.h"
#include "workbook/biff/BiffRk.h"

namespace vantrel {

using namespace biff;

namespace {

constexpr int64_t kMaxBiffRow = 0xFFFF;

}  // namespace

void TBiffCellReader::BeginSheet(TWorksheetData& sheet) {
  sheet_ = &sheet;
  cells_ = &sheet.Cells();
}

// Cells outside the store's range (a column beyond XFD) cannot be held; they are passed over.
// A cell left of the last one its row holds makes the store rebuild the row, at a cost that
// grows with the row: files write cells left to right, so this is rare, and a file made of cells
// in reverse order runs out of budget instead of taking hours.
bool TBiffCellReader::CanStore(int col, int row) {
  if (col > TXLSCellStore::kMaxCol) return false;
  const int covered = cells_->RowColumnCount(row);
  if (col < covered)
    in_.budget.SpendWork(static_cast<size_t>(covered), "cells out of column order");
  return true;
}

// The declared area is capped at what a worksheet of this format can hold: cell records carry a
// 16-bit row, so no row beyond 65535 can have a cell, and a larger promise would only make the
// caller walk millions of empty rows.
void TBiffCellReader::Dimensions() {
  const TBiffRecord& r = in_.record;
  if (!sheet_ || in_.Version() < xvExcel50) return;
  auto clampRow = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1, kMaxBiffRow));
  };
  auto clampCol = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -1, TXLSCellStore::kMaxCol));
  };
  if (in_.Version() >= xvExcel97) {
    if (r.Length() < 12) return;
    sheet_->SetDimension(clampRow(r.U32(0)), clampRow(int64_t{r.U32(4)} - 1), clampCol(r.U16(8)),
                         clampCol(int64_t{r.U16(10)} - 1));
  } else {
    if (r.Length() < 8) return;
    sheet_->SetDimension(clampRow(r.U16(0)), clampRow(int64_t{r.U16(2)} - 1), clampCol(r.U16(4)),
                         clampCol(int64_t{r.U16(6)} - 1));
  }
}

void TBiffCellReader::Row() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || r.Length() < 16) return;
  const int row = r.U16(0);
  const uint8_t options = r[12];
  const uint16_t style = (options & 0x80) ? static_cast<uint16_t>((r.U16(14) & 0x0FFF) + 1) : 0;
  TRowAttributes a = cells_->StoreRow(row, style);
  a.height = r.U16(6);
  a.outlineLevel = options & 7;
  a.flags = static_cast<uint8_t>(((options & 0x10) ? kRowCollapsed : 0) |
                                 ((options & 0x20) ? kRowHidden : 0) |
                                 ((options & 0x40) ? kRowCustomHeight : 0));
  cells_->SetRowAttributes(row, a);
}

void TBiffCellReader::Blank() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  cells_->StoreBlank(r.U16(2), r.U16(0), static_cast<uint16_t>(r.U16(4) + 1));
}

void TBiffCellReader::MulBlank() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || r.Length() < 6) return;
  const int row = r.U16(0), first = r.U16(2);
  const int n = (r.Length() - 6) / 2;
  for (int i = 0; i < n && CanStore(first + i, row); ++i)
    cells_->StoreBlank(first + i, row, static_cast<uint16_t>(r.U16(4 + 2 * size_t(i)) + 1));
}

void TBiffCellReader::Number() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  cells_->StoreNumber(r.U16(2), r.U16(0), r.F64(6), static_cast<uint16_t>(r.U16(4) + 1));
}

void TBiffCellReader::Rk() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  cells_->StoreNumber(r.U16(2), r.U16(0), RkValue(r.U32(6)), static_cast<uint16_t>(r.U16(4) + 1));
}

void TBiffCellReader::MulRk() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || r.Length() < 6) return;
  const int row = r.U16(0), first = r.U16(2);
  const int n = (r.Length() - 6) / 6;
  for (int i = 0; i < n && CanStore(first + i, row); ++i) {
    const size_t at = 4 + 6 * size_t(i);
    cells_->StoreNumber(first + i, row, RkValue(r.U32(at + 2)),
                        static_cast<uint16_t>(r.U16(at) + 1));
  }
}

void TBiffCellReader::Label() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  const size_t count = r.U16(6);
  std::string text;
  if (in_.Version() >= xvExcel97) {
    text = r.StringAt(9, count, r[8] == 1);
  } else if (r[8] == 0 && count > 0) {
    text = in_.text.At(r, 9, count);
  } else if (r[8] == 1 && count > 0) {
    text = r.StringAt(9, count, true);
  } else {
    text = in_.text.At(r, 8, count);
  }
  cells_->StoreString(r.U16(2), r.U16(0), text, static_cast<uint16_t>(r.U16(4) + 1));
}

void TBiffCellReader::LabelBiff4() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  cells_->StoreString(r.U16(2), r.U16(0), in_.text.At(r, 8, r.U16(6)),
                      static_cast<uint16_t>(r.U16(4) + 1));
}

void TBiffCellReader::LabelSst() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  const uint32_t index = r.U32(6);
  const uint16_t style = static_cast<uint16_t>(r.U16(4) + 1);
  // An index beyond the table gives an empty string rather than a reference to nothing. (No
  // string is released during a read, so every index below the count is in use.)
  if (index >= static_cast<uint32_t>(strings_.Count()))
    cells_->StoreString(r.U16(2), r.U16(0), "", style);
  else
    cells_->StoreStringIndex(r.U16(2), r.U16(0), index, style);
}

void TBiffCellReader::BoolErr() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  const uint16_t style = static_cast<uint16_t>(r.U16(4) + 1);
  if (r[7])
    cells_->StoreError(r.U16(2), r.U16(0), ErrorCodeFromXls(r[6]), style);
  else
    cells_->StoreBoolean(r.U16(2), r.U16(0), r[6] != 0, style);
}

// BIFF2 cells: row, column, three attribute bytes, then the value; they carry no XF index.
void TBiffCellReader::Biff2Cell() {
  const TBiffRecord& r = in_.record;
  if (!cells_ || !CanStore(r.U16(2), r.U16(0))) return;
  const int row = r.U16(0), col = r.U16(2);
  switch (r.Id()) {
    case kBlank2:
      cells_->StoreBlank(col, row, 0);
      break;
    case kInteger2:
      cells_->StoreNumber(col, row, r.U16(7), 0);
      break;
    case kNumber2:
      cells_->StoreNumber(col, row, r.F64(7), 0);
      break;
    case kLabel2:
      cells_->StoreString(col, row, in_.text.At(r, 8, r[7]), 0);
      break;
    case kBoolErr2:
      if (r[8])
        cells_->StoreError(col, row, ErrorCodeFromXls(r[7]), 0);
      else
        cells_->StoreBoolean(col, row, r[7] != 0, 0);
      break;
    default:
      break;
  }
}

}  // namespace vantrel
