// Formulas are stored as they come: tokens and cached result, never evaluated.

#include "workbook/biff/BiffFormulaReader.h"

#include <algorithm>
#include <cstring>

#include "base/Format.h"
#include "base/TextCodec.h"
#include "workbook/CellStore.h"
#include "workbook/XLSError.h"
#include "workbook/biff/BiffCellReader.h"
#include "workbook/biff/BiffInput.h"
#include "workbook/biff/BiffRecords.h"

namespace vantrel {

using namespace biff;

namespace {

enum TFormulaType : uint8_t { ftNormal = 0, ftShared = 1, ftArray = 2, ftArrayMember = 3 };

uint16_t Get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

std::string CellRef(int col, int row) {
  std::string letters;
  for (int c = col + 1; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

// A cached value is special (no number) when its byte 0 is below 4 and bytes 6 and 7 are FF.
bool IsSpecial(const uint8_t* v) {
  return v[0] < 4 && v[6] == 0xFF && v[7] == 0xFF;
}

}  // namespace

// The text of the STRING record that follows a formula with a string result. False when the next
// record is no STRING record; "Unxepected SHRFMLA" when it is a shared formula.
bool TBiffFormulaReader::ReadStringResult(std::string& text) {
  const uint16_t next = in_.stream.PeekId();
  if (next == kShrFmla || next == kShrFmla2) throw EXLSError("Unxepected SHRFMLA");
  if (next != kString && next != kString2) return false;
  uint16_t id;
  in_.ReadNextRecord(in_.extra, id);
  const size_t n = in_.extra.size();
  text.clear();
  if (id == kString2) {
    // BIFF2: an 8-bit count and the characters.
    if (n >= 1) in_.text.Append8(in_.extra.data() + 1, std::min<size_t>(in_.extra[0], n - 1), text);
    return true;
  }
  if (n < 2) return true;
  const size_t count = Get16(in_.extra.data());
  if (in_.Version() >= xvExcel97) {
    if (n < 3) return true;
    // A long text runs on into CONTINUE records, each piece with a width byte of its own.
    std::u16string units;
    bool wide = in_.extra[2] & 1;
    const uint8_t* p = in_.extra.data() + 3;
    size_t avail = n - 3;
    for (;;) {
      const size_t take = std::min(count - units.size(), wide ? avail / 2 : avail);
      for (size_t k = 0; k < take; ++k)
        units.push_back(wide ? static_cast<char16_t>(Get16(p + 2 * k)) : p[k]);
      if (units.size() >= count || in_.stream.PeekId() != kContinue) break;
      in_.ReadNextRecord(in_.extra, id);
      if (in_.extra.empty()) break;
      wide = in_.extra[0] & 1;
      p = in_.extra.data() + 1;
      avail = in_.extra.size() - 1;
    }
    AppendUtf16AsUtf8(units.data(), units.size(), text);
  } else {
    in_.text.Append8(in_.extra.data() + 2, std::min(count, n - 2), text);
  }
  return true;
}

// Boolean, error and empty-string results of a special cached value.
void TBiffFormulaReader::ReadCachedSpecial(const uint8_t* value, TXLSFormulaHelper& f) {
  switch (value[0]) {
    case 1:
      f.resultKind = static_cast<int>(TFormulaResultKind::Boolean);
      f.boolean = value[2] != 0;
      break;
    case 2: {
      const uint8_t code = ErrorCodeFromXls(value[2]);
      if (code == ceError) throw EXLSError("Invalid error value");
      f.resultKind = static_cast<int>(TFormulaResultKind::Error);
      f.error = code;
      break;
    }
    default:
      f.resultKind = static_cast<int>(TFormulaResultKind::String);
      f.text.clear();
      break;
  }
}

// SHRFMLA: its range (first and last row, first and last column), 2 bytes passed over, the token
// count and the tokens; bytes after the tokens are read past.
void TBiffFormulaReader::AddSharedFormula(const std::vector<uint8_t>& body) {
  if (body.size() < 10) return;
  const size_t count = std::min<size_t>(Get16(body.data() + 8), body.size() - 10);
  const int lastRow = Get16(body.data() + 2);
  const int reach =
      sharedFormulas_.empty() ? lastRow : std::max(sharedFormulas_.back().reach, lastRow);
  sharedFormulas_.push_back({Get16(body.data()), lastRow, body[4], body[5],
                             std::string(reinterpret_cast<const char*>(body.data() + 10), count),
                             reach});
}

// The first shared formula whose range holds the anchor cell. The entries whose rows all lie
// above the anchor form a prefix of the list that is skipped by a binary search (in a file
// written row by row that is nearly all of them); every entry looked at after it is drawn from
// the work budget.
const TBiffFormulaReader::TSharedFormula* TBiffFormulaReader::FindSharedFormula(int row, int col) {
  auto it = std::partition_point(sharedFormulas_.begin(), sharedFormulas_.end(),
                                 [row](const TSharedFormula& s) { return s.reach < row; });
  for (; it != sharedFormulas_.end(); ++it) {
    in_.budget.SpendWork(1, "shared formulas");
    if (row >= it->firstRow && row <= it->lastRow && col >= it->firstCol && col <= it->lastCol)
      return &*it;
  }
  return nullptr;
}

void TBiffFormulaReader::Formula() {
  const TBiffRecord& r = in_.record;
  TXLSCellStore* cells = cells_.Cells();
  if (!cells) return;
  const int row = r.U16(0), col = r.U16(2);
  if (!cells_.CanStore(col, row)) return;
  const uint8_t* value = r.Data() + 6;
  const uint16_t flags = r.U16(14);
  // BIFF3 and BIFF4 formulas lack the 4-byte field before the token count.
  const size_t tokensAt = r.Id() == kFormula ? 22 : 18;
  const size_t cce =
      std::min<size_t>(r.U16(tokensAt - 2), r.Length() > tokensAt ? r.Length() - tokensAt : 0);
  const bool pointsElsewhere = cce >= 5 && r[tokensAt] == 0x01;

  TXLSFormulaHelper& f = cells->PendingFormula();
  f.Clear();
  f.col = col;
  f.row = row;
  f.style = static_cast<uint16_t>(r.U16(4) + 1);
  f.formulaType = ftNormal;
  f.SetTokens(std::string_view(reinterpret_cast<const char*>(r.Data() + tokensAt), cce));

  if ((flags & 0x08) && pointsElsewhere) {
    // A shared formula: its tokens come from the SHRFMLA whose range holds the anchor cell.
    if (const uint16_t next = in_.stream.PeekId(); next == kShrFmla || next == kShrFmla2) {
      uint16_t id;
      in_.ReadNextRecord(in_.extra, id);
      AddSharedFormula(in_.extra);
    }
    const int anchorRow = r.U16(tokensAt + 1), anchorCol = r.U16(tokensAt + 3);
    const TSharedFormula* shared = FindSharedFormula(anchorRow, anchorCol);
    if (!shared)
      throw EXLSError(Format("Fixup error in shared formula at C=%d,R=%d (%s)", col, row,
                             CellRef(col, row).c_str()));
    // The shared tokens are kept as the range stores them, with the anchor cell as reference;
    // they are relative to the cell that holds them. Every cell gets a copy: the copies are
    // drawn from the work budget, so one long SHRFMLA shared by thousands of small FORMULA
    // records cannot turn a small file into a huge store.
    in_.budget.SpendCopies(shared->tokens.size(), "shared formulas");
    f.SetTokens(shared->tokens);
    f.formulaType = ftShared;
    f.hasRef = true;
    f.refCol = anchorCol;
    f.refRow = anchorRow;
  } else if (pointsElsewhere) {
    auto arrayResult = [&] {
      std::string text;
      if (in_.stream.PeekId() == kString && ReadStringResult(text)) {
        f.resultKind = static_cast<int>(TFormulaResultKind::String);
        f.text = std::move(text);
      } else if (IsSpecial(value)) {
        ReadCachedSpecial(value, f);
      } else {
        f.resultKind = static_cast<int>(TFormulaResultKind::Number);
        f.number = r.F64(6);
      }
    };
    if (in_.stream.PeekId() == kArray) {
      uint16_t id;
      std::vector<uint8_t> arrayBody;
      in_.ReadNextRecord(arrayBody, id);
      arrayBody.resize(std::max<size_t>(arrayBody.size(), 14));
      array_ = std::move(arrayBody);
      const std::vector<uint8_t>& a = *array_;
      const size_t tokenCount = std::min<size_t>(Get16(a.data() + 12), a.size() - 14);
      f.SetTokens(std::string_view(reinterpret_cast<const char*>(a.data() + 14), tokenCount));
      f.formulaType = ftArray;
      f.hasArea = true;
      f.areaRow1 = Get16(a.data());
      f.areaRow2 = Get16(a.data() + 2);
      f.areaCol1 = a[4];
      f.areaCol2 = a[5];
      arrayResult();
      cells->StoreFormula();
      return;
    }
    if (array_) {
      const std::vector<uint8_t>& a = *array_;
      if (row >= Get16(a.data()) && row <= Get16(a.data() + 2) && col >= a[4] && col <= a[5]) {
        f.SetTokens({});
        f.formulaType = ftArrayMember;
        f.hasRef = true;
        f.refCol = a[4];
        f.refRow = Get16(a.data());
        arrayResult();
        cells->StoreFormula();
        return;
      }
    }
    array_.reset();
  }

  if (IsSpecial(value)) {
    if (value[0] == 0) {
      std::string text;
      if (!ReadStringResult(text)) return;  // no STRING record: no cell
      f.resultKind = static_cast<int>(TFormulaResultKind::String);
      f.text = std::move(text);
    } else {
      ReadCachedSpecial(value, f);
    }
  } else {
    if (cce == 0 && f.formulaType == ftNormal) return;  // a number result without tokens
    f.resultKind = static_cast<int>(TFormulaResultKind::Number);
    f.number = r.F64(6);
  }
  cells->StoreFormula();
}

// BIFF2 FORMULA: row, column, three attribute bytes, the cached value at 7, tokens after a
// one-byte count at 16.
void TBiffFormulaReader::Biff2Formula() {
  const TBiffRecord& r = in_.record;
  TXLSCellStore* cells = cells_.Cells();
  if (!cells || !cells_.CanStore(r.U16(2), r.U16(0))) return;
  const uint8_t* value = r.Data() + 7;
  TXLSFormulaHelper& f = cells->PendingFormula();
  f.Clear();
  f.col = r.U16(2);
  f.row = r.U16(0);
  const size_t cce = std::min<size_t>(r[16], r.Length() > 17 ? r.Length() - 17 : 0);
  f.SetTokens(std::string_view(reinterpret_cast<const char*>(r.Data() + 17), cce));
  if (IsSpecial(value)) {
    if (value[0] == 0) {
      std::string text;
      if (!ReadStringResult(text)) return;
      f.resultKind = static_cast<int>(TFormulaResultKind::String);
      f.text = std::move(text);
    } else {
      ReadCachedSpecial(value, f);
    }
  } else {
    f.resultKind = static_cast<int>(TFormulaResultKind::Number);
    f.number = r.F64(7);
  }
  cells->StoreFormula();
}

}  // namespace vantrel
