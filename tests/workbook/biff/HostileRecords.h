#pragma once
// .xls record streams made to be slow or to blow up, and their harmless twins in the amounts
// real files use. The sanitizer tests check how each read ends; the limits test times them.

#include <cstdint>
#include <string>
#include <vector>

#include "BiffTestWorkbook.h"

namespace vantrel::test {

constexpr int kManySheets = 30000;

// A workbook of `sheets` empty sheets named S0, S1, ...
inline std::vector<uint8_t> ManySheetsRecords(int sheets) {
  TBiffBuilder b;
  b.Bof8(5);
  for (int i = 0; i < sheets; ++i) b.Rec(0x0085, BoundSheet8("S" + std::to_string(i)));
  b.Eof();
  for (int i = 0; i < sheets; ++i) b.Bof8(0x10).Eof();
  return b.bytes;
}

struct THostileCase {
  const char* name;
  std::vector<uint8_t> records;  // the whole record stream
  const char* error;             // the end of the budget's message; empty when the file must read
};

// Work that grows faster than the file draws on budgets that follow its size.
inline std::vector<THostileCase> HostileCases() {
  // SHRFMLA body: range rows r1..r2, columns c1..c2, 2 bytes, token count, tokens.
  auto shrFmla = [](uint16_t r1, uint16_t r2, uint8_t c1, uint8_t c2, size_t tokens) {
    TBody b = TBody().U16(r1).U16(r2).U8(c1).U8(c2).U16(0).U16(static_cast<uint16_t>(tokens));
    return b.Zeros(tokens);
  };
  // A FORMULA that points at the shared formula anchored at (anchorRow, anchorCol).
  auto sharedCell = [](uint16_t row, uint16_t col, uint16_t anchorRow, uint16_t anchorCol = 0) {
    return Cell(row, col).F64(1).U16(8).U32(0).U16(5).U8(1).U16(anchorRow).U16(anchorCol);
  };
  std::vector<THostileCase> cases;
  const auto add = [&cases](const char* name, TBiffBuilder& b, const char* error) {
    b.Eof();
    cases.push_back({name, b.bytes, error});
  };
  {
    // One row of 16384 cells written right to left: every cell rebuilds the whole row.
    TBiffBuilder b = OneSheet8();
    for (int c = 16383; c >= 0; --c) b.Rec(0x0201, Cell(0, static_cast<uint16_t>(c)));
    add("cells in reverse order", b, "(cells out of column order)");
  }
  {
    // A sales list of 13 columns written right to left reads.
    TBiffBuilder b = OneSheet8();
    for (int r = 0; r < 200; ++r)
      for (int c = 12; c >= 0; --c) b.Rec(0x0203, Cell(r, c).F64(c));
    add("a narrow sheet in reverse order", b, "");
  }
  {
    // A first shared formula that spans every row, then one per row: each lookup of the last
    // one walks the whole list.
    TBiffBuilder b = OneSheet8();
    b.Rec(0x0006, sharedCell(0, 1, 0, 1)).Rec(0x04BC, shrFmla(0, 65535, 1, 1, 3));
    constexpr uint16_t n = 5000;
    for (uint16_t r = 0; r < n; ++r)
      b.Rec(0x0006, sharedCell(r, 0, r)).Rec(0x04BC, shrFmla(r, r, 0, 0, 3));
    for (uint16_t r = 0; r < n; ++r) b.Rec(0x0006, sharedCell(r, 2, n - 1));
    add("shared formulas looked up the long way", b, "(shared formulas)");
  }
  {
    // One shared formula of 8000 token bytes used by 20000 small FORMULA records.
    TBiffBuilder b = OneSheet8();
    b.Rec(0x0006, sharedCell(0, 0, 0)).Rec(0x04BC, shrFmla(0, 65535, 0, 255, 8000));
    for (int i = 1; i <= 20000; ++i)
      b.Rec(0x0006, sharedCell(static_cast<uint16_t>(i / 200), static_cast<uint16_t>(i % 200), 0));
    add("a long shared formula copied everywhere", b, "(shared formulas)");
  }
  {
    // Shared formulas as a spreadsheet program writes them: one range per column and block of
    // 32 rows, each cell pointing at its own range.
    TBiffBuilder b = OneSheet8();
    for (uint16_t r = 0; r < 2000; ++r)
      for (uint16_t c = 0; c < 10; ++c) {
        const uint16_t top = r - r % 32;
        b.Rec(0x0006, sharedCell(r, c, top, c));
        if (r == top)
          b.Rec(0x04BC,
                shrFmla(top, top + 31, static_cast<uint8_t>(c), static_cast<uint8_t>(c), 40));
      }
    add("shared formulas in blocks", b, "");
  }
  return cases;
}

}  // namespace vantrel::test
