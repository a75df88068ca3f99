/*
 * Checks how cell and formula records become cell-store contents: RK numbers, blanks, booleans and
 * errors, labels in each text form and code page, the declared area and row attributes, cached
 * formula results, shared and array formulas, and the messages of failing records. Each test
 * builds a stream with TBiffBuilder, mostly from OneSheet8 and Cell(row, column), reads it with
 * ReadRecords and checks the TReadResult. Text takes sheet, column, row and CellKind takes column,
 * row, the reverse of Cell's order.
 */
#include <gtest/gtest.h>

#include "BiffTestWorkbook.h"
#include "workbook/CellStore.h"
#include "workbook/biff/BiffRk.h"

namespace vantrel {
namespace {

using namespace test;

TEST(BiffCellRecordsTest, RkValues) {
  struct TCase {
    uint32_t rk;
    double value;
  } cases[] = {{0x3FF00000, 1.0}, {0x3FF00001, 0.01}, {0x192, 100},
               {0x193, 1.0},      {0xFFFFFFFE, -1},   {0xFFFFFFFF, -0.01}};
  // Bit 1 marks an integer in the top 30 bits and bit 0 a division by 100: 0x192 is 402, shifted
  // right by two gives 100, and 0x193 gives 100 / 100 = 1. 0xFFFFFFFE shifts to -1. With both bits
  // clear, 0x3FF00000 is the top half of the double 1.0.
  for (const TCase& c : cases) EXPECT_DOUBLE_EQ(RkValue(c.rk), c.value) << std::hex << c.rk;
}

TEST(BiffCellRecordsTest, NumbersBlanksBooleansAndErrors) {
  TBiffBuilder b = OneSheet8();
  b.Rec(0x0203, Cell(0, 0).F64(12.5))
      .Rec(0x027E, Cell(0, 1).U32(0x192))
      .Rec(0x00BD, Cell(1, 2).U32(0x3FF00000).U16(15).U32(0x193).U16(15).U32(0xFFFFFFFF).U16(4))
      // a MULRK one byte too long still stores its three whole entries
      .Rec(0x00BD, Cell(2, 0).U32(0x192).U16(15).U32(0x192).U16(15).U32(0x192).U16(2).U8(0))
      .Rec(0x00BE, TBody().U16(3).U16(1).U16(15).U16(16).U16(2))
      .Rec(0x0201, Cell(3, 4))
      .Rec(0x0205, Cell(4, 0).U8(0x2A).U8(1))
      .Rec(0x0205, Cell(4, 1).U8(2).U8(0))
      .Rec(0x0205, Cell(4, 2).U8(0).U8(0))
      .Rec(0x0205, Cell(4, 3).U8(0x33).U8(1))
      .Eof();
  // The MULRK on row 1 puts 1, 1 and -0.01 in columns 2 to 4; the one on row 2 ends with a spare
  // byte that makes no fourth entry, so column 3 of row 2 stays empty.
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Text(0, 0, 0), "12.5");
  EXPECT_EQ(r.Text(0, 1, 0), "100");
  EXPECT_EQ(r.Text(0, 2, 1), "1");
  EXPECT_EQ(r.Text(0, 3, 1), "1");
  EXPECT_EQ(r.Text(0, 4, 1), "-0.01");
  EXPECT_EQ(r.Text(0, 2, 2), "100");
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(3, 2), ckNone);
  // The MULBLANK names row 3, columns 1 to 2, with XFs 15 and 16; the single BLANK fills column 4
  // of row 3.
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(2, 3), ckBlank);
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(4, 3), ckBlank);
  TCellValue v;
  ASSERT_TRUE(r.Sheet(0).Cells().FindCell(2, 3, v));
  EXPECT_EQ(v.style, 17);  // XF index + 1
  // In the records with a value byte and a flag byte, flag 1 marks an error and flag 0 a boolean:
  // 0x2A reads as #N/A, boolean 2 as TRUE and 0 as FALSE.
  EXPECT_EQ(r.Text(0, 0, 4), "#N/A");
  EXPECT_EQ(r.Text(0, 1, 4), "TRUE");
  EXPECT_EQ(r.Text(0, 2, 4), "FALSE");
  EXPECT_EQ(r.Text(0, 3, 4), "_ERROR_ERROR_");  // an error byte outside the table
}

TEST(BiffCellRecordsTest, LabelsInEveryForm) {
  TBiffBuilder b;
  b.Bof8(0x0005)
      .Rec(0x0042, TBody().U16(936))  // the code page does not touch BIFF8 8-bit text
      .Rec(0x0085, BoundSheet8("Sheet1"))
      .Rec(0x00FC, TBody().U32(1).U32(1).U16(2).U8(0).Raw("ab"))
      .Eof()
      .Bof8(0x0010)
      .Rec(0x0204, Cell(0, 0).U16(5).U8(0x08).Raw("10\xD7"
                                                  "20"))
      .Rec(0x0204, Cell(0, 1).U16(2).U8(1).Utf16(u"商品"))
      .Rec(0x00D6, Cell(0, 2).U16(3).U8(0).Raw("abc").U16(0))  // RSTRING reads as a string
      .Rec(0x00FD, Cell(1, 0).U32(0))
      .Rec(0x00FD, Cell(1, 1).U32(7))                       // beyond the table: an empty string
      .Rec(0x0204, Cell(2, 0).U16(200).U8(0).Raw("short"))  // count beyond the record
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  // The label is written as two literals so the escape \xD7 does not swallow the digits after it;
  // each 8-bit byte becomes the code point of the same value, so 0xD7 reads as × despite code page
  // 936.
  EXPECT_EQ(r.Text(0, 0, 0), "10×20");
  EXPECT_EQ(r.Text(0, 1, 0), "商品");
  EXPECT_EQ(r.Text(0, 2, 0), "abc");
  EXPECT_EQ(r.Text(0, 0, 1), "ab");
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(1, 1), ckString16);
  EXPECT_EQ(r.Text(0, 1, 1), "");
  // The count of 200 runs past the record, so only the five bytes present are read.
  EXPECT_EQ(r.Text(0, 0, 2), "short");
}

TEST(BiffCellRecordsTest, Biff5TextUsesTheCodePage) {
  TBiffBuilder b;
  b.Bof5(0x0005)
      .Rec(0x0042, TBody().U16(936))
      .Rec(0x0085, TBody().U32(0).U8(0).U8(0).U8(4).Raw("\xC9\xCC\xC6\xB7"))  // 商品
      .Eof()
      .Bof5(0x0010)
      .Rec(0x0204, Cell(0, 0).U16(4).Raw("\xCA\xFD\xC1\xBF"))  // 数量
      .Rec(0x0204, Cell(0, 1).U16(3).U8(1).Utf16(u"×"))        // first byte 1: UTF-16
      .Rec(0x00D6, Cell(0, 2).U16(2).Raw("\xB5\xA5").U8(0))    // 单, an RSTRING
      .Eof();
  TReadResult r = ReadRecords(b.bytes, "Book");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.workbook->Version(), xvExcel50);
  EXPECT_EQ(r.Sheet(0).Name(), "商品");
  EXPECT_EQ(r.Text(0, 0, 0), "数量");
  // In BIFF5 a first byte of 1 switches the label to UTF-16; the count of 3 matches that byte plus
  // one two-byte character.
  EXPECT_EQ(r.Text(0, 1, 0), "×");
  EXPECT_EQ(r.Text(0, 2, 0), "单");

  // Without a CODEPAGE record 8-bit text is Windows Latin.
  TBiffBuilder latin;
  latin.Bof5(0x0005)
      .Rec(0x0085, TBody().U32(0).U8(0).U8(0).U8(1).Raw("S"))
      .Eof()
      .Bof5(0x0010)
      .Rec(0x0204, Cell(0, 0).U16(2).Raw("\x80\xE9"))
      .Eof();
  r = ReadRecords(latin.bytes, "Book");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Text(0, 0, 0), "€é");
}

TEST(BiffCellRecordsTest, DeclaredAreaAndStoredCells) {
  TBiffBuilder b = OneSheet8();
  b.Rec(0x0200, TBody().U32(0).U32(10).U16(0).U16(3).U16(0))
      .Rec(0x0208, TBody().U16(20).U16(0).U16(5).U16(400).U16(0).U16(0).U8(0xE2).U8(1).U16(7))
      .Rec(0x0203, Cell(20, 1).F64(1))
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  // The area gives rows 0 to 10 and columns 0 to 3 with exclusive ends, so the last declared row
  // is 9 and the last column 2.
  EXPECT_EQ(r.Sheet(0).DeclaredLastRow(), 9);
  EXPECT_EQ(r.Sheet(0).LastRow(), 20);  // the stored cells widen the declared area
  EXPECT_EQ(r.Sheet(0).LastCol(), 2);
  TRowAttributes a;
  ASSERT_TRUE(r.Sheet(0).Cells().RowAttributes(20, a));
  EXPECT_EQ(a.height, 400);
  // The row's XF 7 is stored as style 8, the same plus one as cells; option byte 0xE2 gives
  // outline level 2 from its low three bits and the hidden and custom-height flags from its higher
  // ones.
  EXPECT_EQ(a.style, 8);
  EXPECT_EQ(a.outlineLevel, 2);
  EXPECT_EQ(a.flags, kRowHidden | kRowCustomHeight);

  // A declared area beyond the rows a BIFF cell record can name is cut to them.
  TBiffBuilder huge = OneSheet8();
  huge.Rec(0x0200, TBody().U32(0).U32(0xFFFFFFFF).U16(0).U16(0xFFFF).U16(0)).Eof();
  r = ReadRecords(huge.bytes);
  ASSERT_EQ(r.error, "");
  // An end row of 0xFFFFFFFF is capped at row 65535, and an end column of 0xFFFF at kMaxCol.
  EXPECT_EQ(r.Sheet(0).LastRow(), 65535);
  EXPECT_EQ(r.Sheet(0).LastCol(), TXLSCellStore::kMaxCol);

  TBiffBuilder empty = OneSheet8();
  empty.Rec(0x0200, TBody().U32(0).U32(0).U16(0).U16(0).U16(0)).Eof();
  r = ReadRecords(empty.bytes);
  EXPECT_EQ(r.Sheet(0).LastRow(), -1);
  EXPECT_EQ(r.Sheet(0).LastCol(), -1);
}

// FORMULA body: row, column, XF, cached value, flags, 4 bytes, token count, tokens.
TBody Formula(uint16_t row, uint16_t col, std::initializer_list<uint8_t> cached, uint16_t flags,
              std::initializer_list<uint8_t> tokens) {
  // tokens.size() counts bytes, so {0x1E, 113, 0} writes a token length of 3.
  TBody b = Cell(row, col);
  b.Raw(cached).U16(flags).U32(0).U16(static_cast<uint16_t>(tokens.size())).Raw(tokens);
  return b;
}
TBody NumberFormula(uint16_t row, uint16_t col, double v, uint16_t flags,
                    std::initializer_list<uint8_t> tokens) {
  TBody b = Cell(row, col);
  b.F64(v).U16(flags).U32(0).U16(static_cast<uint16_t>(tokens.size())).Raw(tokens);
  return b;
}

TEST(BiffFormulaRecordsTest, CachedResults) {
  TBiffBuilder b = OneSheet8();
  // A cached value ending in 0xFFFF is no number; its first byte picks the kind. 0 takes a string
  // from the next STRING record, 1 a boolean and 2 an error code, both in the third byte, and 3 an
  // empty string.
  b.Rec(0x0006, NumberFormula(0, 0, 113, 0, {0x1E, 113, 0}))
      .Rec(0x0006, Formula(0, 1, {1, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x1D, 0}))
      .Rec(0x0006, Formula(0, 2, {2, 0, 7, 0, 0, 0, 0xFF, 0xFF}, 0, {0x1E, 1, 0}))
      .Rec(0x0006, Formula(0, 3, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x17, 0, 0}))
      .Rec(0x0207, TBody().U16(3).U8(0).Raw("abc"))
      .Rec(0x0006, Formula(0, 4, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x17, 0, 0}))
      .Rec(0x0201, Cell(0, 6))  // not a STRING record: the formula gets no cell
      .Rec(0x0006, Formula(0, 5, {3, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x17, 0, 0}))
      .Rec(0x0006, NumberFormula(1, 0, 5, 0, {}))  // a number result without tokens: no cell
      .Rec(0x0006, Formula(1, 1, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x17, 0, 0}))
      .Rec(0x0207, TBody().U16(2).U8(1).Utf16(u"税率"))
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Text(0, 0, 0), "113");
  EXPECT_EQ(r.Text(0, 1, 0), "FALSE");
  EXPECT_EQ(r.Text(0, 2, 0), "#DIV/0!");
  EXPECT_EQ(r.Text(0, 3, 0), "abc");
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(4, 0), ckNone);
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(5, 0), ckFormulaString);
  // Kind 3 stores a formula string cell with empty text without waiting for a STRING record.
  EXPECT_EQ(r.Text(0, 5, 0), "");
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(0, 1), ckNone);
  // The UTF-16 STRING text reaches the formula at column 1, row 1; the number formula without
  // tokens left column 0 of that row empty.
  EXPECT_EQ(r.Text(0, 1, 1), "税率");
}

TEST(BiffFormulaRecordsTest, SharedAndArrayFormulas) {
  const std::initializer_list<uint8_t> exp0 = {0x01, 1, 0, 0, 0};  // points at A2
  TBiffBuilder b = OneSheet8();
  // Flag 0x08 marks the first three formulas as shared; their token points at A2, the top of the
  // SHRFMLA range, rows 1 to 3 of column 0.
  b.Rec(0x0006, NumberFormula(1, 0, 2, 0x08, exp0))
      .Rec(0x04BC, TBody().U16(1).U16(3).U8(0).U8(0).U16(0).U16(3).Raw({0x1E, 2, 0}))
      .Rec(0x0006, NumberFormula(2, 0, 3, 0x08, exp0))
      .Rec(0x0006, NumberFormula(3, 0, 4, 0x08, exp0))
      // an array over B1:C2 with its anchor at B1 and a string result
      .Rec(0x0006, Formula(0, 1, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x01, 0, 0, 1, 0}))
      .Rec(0x0221, TBody().U16(0).U16(1).U8(1).U8(2).U16(0).U32(0).U16(3).Raw({0x1E, 9, 0}))
      .Rec(0x0207, TBody().U16(1).U8(0).Raw("x"))
      .Rec(0x0006, NumberFormula(0, 2, 7, 0, {0x01, 0, 0, 1, 0}))
      .Rec(0x0006, Formula(1, 1, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}, 0, {0x01, 0, 0, 1, 0}))
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Text(0, 0, 1), "2");
  EXPECT_EQ(r.Text(0, 0, 3), "4");
  // The anchor's string result comes from the STRING record that follows the ARRAY record, not the
  // formula itself.
  EXPECT_EQ(r.Text(0, 1, 0), "x");
  EXPECT_EQ(r.Text(0, 2, 0), "7");
  EXPECT_EQ(r.Text(0, 1, 1), "TRUE");
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(2, 0), ckFormulaNumber);
}

TEST(BiffFormulaRecordsTest, Failures) {
  struct TCase {
    const char* name;
    TBiffBuilder records;
    const char* message;
  };
  // Every failure is charged to the fourth record, the FORMULA, even when its cause is the SHRFMLA
  // after it. An error code of 0x33 fails here, though a cell record with that code showed
  // _ERROR_ERROR_.
  TCase cases[] = {
      {"shared formula without its range",
       OneSheet8().Rec(0x0006, NumberFormula(2, 1, 2, 0x08, {0x01, 0, 0, 0, 0})),
       "Error on reading record # 4, 0006 Offs: 0000005D\rFixup error in shared formula at "
       "C=1,R=2 (B3)"},
      {"string result followed by SHRFMLA",
       OneSheet8()
           .Rec(0x0006, Formula(0, 0, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 0, {0x17, 0, 0}))
           .Rec(0x04BC, TBody().U16(0).U16(0).U8(0).U8(0).U16(0).U16(0)),
       "Unxepected SHRFMLA"},
      {"error result outside the table",
       OneSheet8().Rec(0x0006, Formula(0, 0, {2, 0, 0x33, 0, 0, 0, 0xFF, 0xFF}, 0, {0x17, 0, 0})),
       "Invalid error value"},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Eof is added here so each case can stop at its last record; TCase is taken by non-const
    // reference because Eof changes it.
    c.records.Eof();
    TReadResult r = ReadRecords(c.records.bytes);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    // rfind at position 0 tests for a prefix: it returns 0 only when the message starts with it.
    EXPECT_EQ(r.error.rfind("Error on reading record # 4, 0006 Offs: ", 0), 0u) << r.error;
  }
}

}  // namespace
}  // namespace vantrel
