/*
 * Checks the record loop that walks a workbook stream: which substreams become sheets and where
 * reading stops, records skipped whole, long records, and the messages and numbers of failing
 * files. It also covers the password event and plain BIFF2 to BIFF4 streams with their one
 * worksheet. Most tests read TBiffBuilder records with ReadRecords. The password test wraps the
 * stream in a compound file and reads it through its own TBiffWorkbook.
 */
#include <gtest/gtest.h>

#include "BiffTestWorkbook.h"
#include "workbook/CellStore.h"

namespace vantrel {
namespace {

using namespace test;

TEST(BiffRecordLoopTest, SheetsChartsAndTheEndOfTheLoop) {
  TBiffBuilder b;
  // Only "Data" becomes a sheet; "Chart1" heads the chart substream that follows.
  b.Bof8(0x0005).Rec(0x0085, BoundSheet8("Chart1", 2)).Rec(0x0085, BoundSheet8("Data", 0, 1)).Eof();
  b.Bof8(0x0020).Rec(0x1009, TBody().U32(0)).Rec(0x0203, Cell(0, 0).F64(99)).Eof();
  b.Bof8(0x0010).Rec(0x0203, Cell(0, 0).F64(1));
  // An embedded chart inside the worksheet is no sheet of its own.
  b.Bof8(0x0020).Rec(0x0203, Cell(5, 5).F64(98)).Eof();
  b.Rec(0x0203, Cell(1, 0).F64(2)).Eof();
  b.Rec(0xFFFF, std::vector<uint8_t>(3));  // never read: the loop ends at the last sheet's EOF
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  // Neither chart substream adds a sheet or cells: 99 and the embedded chart's 98 at row 5 are
  // absent, and the last row stays 1.
  ASSERT_EQ(r.sheets->Count(), 1);
  EXPECT_EQ(r.Sheet(0).Name(), "Data");
  EXPECT_EQ(r.workbook->Sheets()[0].visibility, 1);
  EXPECT_EQ(r.Text(0, 0, 0), "1");
  EXPECT_EQ(r.Text(0, 0, 1), "2");
  EXPECT_EQ(r.Sheet(0).LastRow(), 1);

  // Without any BOUNDSHEET the read ends at the globals' EOF.
  TBiffBuilder bare;
  bare.Bof8(0x0005).Eof().Bof8(0x0010).Rec(0x0203, Cell(0, 0).F64(1)).Eof();
  r = ReadRecords(bare.bytes);
  EXPECT_EQ(r.error, "");
  // The worksheet substream is not read when no sheet entry names it.
  EXPECT_EQ(r.sheets->Count(), 0);
}

TEST(BiffRecordLoopTest, CustomViewsAreSkippedAndLongRecordsReadWhole) {
  TBiffBuilder b = OneSheet8();
  b.Rec(0x01AA, TBody().Zeros(8))
      .Rec(0x0203, Cell(0, 0).F64(5))
      .Rec(0x0031, TBody().Zeros(20))
      .Rec(0x01AB, TBody())
      // a 9000-byte MULBLANK: 4497 blanks, and the record after it is read in step
      .Rec(0x00BE,
           [] {
             // 4 bytes of row and first column, 4497 two-byte XFs and a 2-byte last column make
             // 9000 bytes, so the last column is 4496.
             TBody m = TBody().U16(1).U16(0);
             for (int i = 0; i < 4497; ++i) m.U16(15);
             return m.U16(4496);
           }())
      .Rec(0x0203, Cell(2, 0).F64(7))
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  // Everything between the two custom-view markers is skipped: A1 stays empty and the style sheet
  // keeps one font.
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(0, 0), ckNone);
  EXPECT_EQ(r.workbook->StyleSheet().fonts.size(), 1u);
  EXPECT_EQ(r.Sheet(0).Cells().CellKind(4496, 1), ckBlank);
  EXPECT_EQ(r.Text(0, 0, 2), "7");
}

TEST(BiffRecordLoopTest, Failures) {
  struct TCase {
    const char* name;
    TBiffBuilder records;
    std::string message;
  };
  // Messages are matched as substrings; a \r joins the record prefix to the cause, so most cases
  // check only the cause.
  TCase cases[] = {
      {"record id from 0x8000", OneSheet8().Rec(0x8001, TBody().U16(1)),
       "Error on reading record # 4, 8001 Offs: 00000042\rBad record in file"},
      {"duplicate sheet names",
       TBiffBuilder()
           .Bof8(5)
           .Rec(0x0085, BoundSheet8("Sales"))
           .Rec(0x0085, BoundSheet8("SALES"))
           .Eof()
           .Bof8(0x10)
           .Eof()
           .Bof8(0x10),
       "\rSheet name \"SALES\" allready exists"},
      {"Visual Basic module",
       TBiffBuilder()
           .Bof8(5)
           .Rec(0x0085, BoundSheet8("S"))
           .Rec(0x0085, BoundSheet8("Module1", 6))
           .Eof()
           .Bof8(0x10)
           .Eof()
           .Bof8(0x0006),
       "\rInvalid sheet type in file"},
      {"Excel 4 macro sheet",
       TBiffBuilder().Bof8(5).Rec(0x0085, BoundSheet8("M", 1)).Eof().Bof8(0x0040),
       "\rInvalid sheet type in file"},
      {"BIFF4 workbook", TBiffBuilder().Rec(0x0809, TBody().U16(0x600).U16(0x100)),
       "\rBIFF4 Workbook unhandled"},
      {"globals BOF too long", TBiffBuilder().Rec(0x0809, TBody().U16(0x600).U16(5).Zeros(300)),
       "\rInvalid BOF size"},
      {"more worksheets than sheet entries",
       TBiffBuilder()
           .Bof8(5)
           .Rec(0x0085, BoundSheet8("S"))
           .Rec(0x0085, BoundSheet8("C", 2))
           .Eof()
           .Bof8(0x10)
           .Eof()
           .Bof8(0x10),
       "\rList index out of bounds (1)"},
      {"XOR obfuscation", TBiffBuilder().Bof8(5).Rec(0x002F, TBody().U16(0x1234).U16(0x5678)),
       "Error on reading record # 1, 002F Offs: 0000001C\rE1002: Unknown type of encryption"},
      {"RC4 with a password of the user's",
       TBiffBuilder().Bof8(5).Rec(0x002F, TBody().U16(1).U16(1).U16(1).Zeros(48)),
       "\rE1003: File is encrypted, password missing. If you think the file is unencrypted, try "
       "\"VelvetSweatshop\""},
  };
  // Eof closes each case's last substream. Names compare without case, so "SALES" clashes with
  // "Sales". In the index case the second worksheet substream meets the chart entry, so no sheet
  // has index 1.
  for (TCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.records.Eof();
    TReadResult r = ReadRecords(c.records.bytes);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(BiffRecordLoopTest, WrongPasswordAndPasswordEvent) {
  TBiffBuilder b;
  // This encryption header matches the RC4 failure case, so reading needs a password.
  b.Bof8(5).Rec(0x002F, TBody().U16(1).U16(1).U16(1).Zeros(48)).Eof();
  TCfbBuilder cfb;
  cfb.Add("Workbook", b.bytes);
  const std::vector<uint8_t> file = cfb.Build();
  TSharedStringTable strings;
  TWorksheetDataList sheets(&strings);
  TStyleSheet styles;
  TBiffWorkbook wb(sheets, strings, styles);
  std::string asked;
  // The event sees the password set beforehand and replaces it; reading then fails with 1004,
  // which the error handler also receives.
  wb.SetOnPassword([&](TBiffWorkbook&, std::string& p) {
    asked = p;
    p = "guess";
  });
  wb.SetPassword("first");
  int reported = 0;
  wb.SetOnError([&](int number, const std::string&) { reported = number; });
  try {
    ReadBytes(wb, file);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\rE1004: File is encrypted, password is wrong."),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(asked, "first");
  EXPECT_EQ(reported, 1004);
  // The event may clear the password: error 1003.
  wb.SetOnPassword([](TBiffWorkbook&, std::string& p) { p.clear(); });
  // With the handler removed, clearing the password makes the failure 1003, password missing.
  wb.SetOnError(nullptr);
  try {
    ReadBytes(wb, file);
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("\rE1003: "), std::string::npos) << e.what();
  }
}

TEST(BiffRecordLoopTest, PlainBiff2AndBiff3Files) {
  // BIFF2: no sheet list; the one worksheet is made at its BOF.
  TBiffBuilder b2;
  // BIFF2 cell records carry row, column and three attribute bytes before the value; the label has
  // a one-byte length, and the formula a one-byte token length of 3.
  b2.Rec(0x0009, TBody().U16(2).U16(0x10))
      .Rec(0x0002, TBody().U16(0).U16(0).Raw({0, 0, 0}).U16(1234))
      .Rec(0x0003, TBody().U16(0).U16(1).Raw({0, 0, 0}).F64(0.5))
      .Rec(0x0004, TBody().U16(1).U16(0).Raw({0, 0, 0}).U8(3).Raw("a\xE9z"))
      .Rec(0x0005, TBody().U16(1).U16(1).Raw({0, 0, 0}).U8(1).U8(0))
      .Rec(0x0006, TBody().U16(2).U16(0).Raw({0, 0, 0}).F64(42).U8(0).U8(3).Raw({0x1E, 42, 0}))
      .Eof();
  TReadResult r = ReadRecords(b2.bytes, "");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.workbook->Version(), xvExcel21);
  ASSERT_EQ(r.sheets->Count(), 1);
  EXPECT_EQ(r.Sheet(0).Name(), "Sheet1");
  EXPECT_EQ(r.Text(0, 0, 0), "1234");
  EXPECT_EQ(r.Text(0, 1, 0), "0.5");
  // With no code page record, 0xE9 reads as é.
  EXPECT_EQ(r.Text(0, 0, 1), "aéz");
  EXPECT_EQ(r.Text(0, 1, 1), "TRUE");
  EXPECT_EQ(r.Text(0, 0, 2), "42");

  TBiffBuilder b3;
  b3.Rec(0x0209, TBody().U16(0).U16(0x10))
      .Rec(0x0204, Cell(0, 0).U16(2).Raw("hi"))
      .Rec(0x0206, Cell(0, 1).F64(3.5).U16(0).U16(3).Raw({0x1F, 0, 0}))
      .Eof();
  r = ReadRecords(b3.bytes, "");
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.workbook->Version(), xvExcel30);
  EXPECT_EQ(r.Text(0, 0, 0), "hi");
  // The BIFF3 formula has a 16-bit flags field and a 16-bit token length after its cached 3.5.
  EXPECT_EQ(r.Text(0, 1, 0), "3.5");

  // A plain file that holds no record of a workbook at all.
  r = ReadRecords(std::vector<uint8_t>{1, 2, 3}, "");
  EXPECT_EQ(r.error, "The file is not an Excel workbook");
}

TEST(BiffRecordLoopTest, PlainBiff4Worksheet) {
  TBiffBuilder b;
  b.Rec(0x0409, TBody().U16(0).U16(0x10).U16(0))
      .Rec(0x0042, TBody().U16(936))
      .Rec(0x0231, TBody().U16(200).U16(1).U16(0).U8(5).Raw("Arial"))
      .Rec(0x041E, TBody().U16(0).U8(4).Raw("0.00"))
      .Rec(0x0443, TBody().U8(0).U8(0).Zeros(10))
      .Rec(0x0204, Cell(0, 0).U16(4).Raw("\xC9\xCC\xC6\xB7"))
      .Rec(0x0203, Cell(0, 1).F64(2.25))
      .Rec(0x027E, Cell(1, 0).U32(0x192))
      .Rec(0x0406, Cell(1, 1).F64(7).U16(0).U16(3).Raw({0x1E, 7, 0}))
      .Eof()
      .Rec(0x0203, Cell(5, 5).F64(1));  // after the EOF: not read
  TReadResult r = ReadRecords(b.bytes, "");
  ASSERT_EQ(r.error, "");
  // A BIFF4 worksheet BOF is reported as xvExcel50.
  EXPECT_EQ(r.workbook->Version(), xvExcel50);
  ASSERT_EQ(r.sheets->Count(), 1);
  EXPECT_EQ(r.Sheet(0).Name(), "Sheet1");
  // Code page 936 applies to the BIFF4 label, whose bytes match the BIFF5 sheet name's.
  EXPECT_EQ(r.Text(0, 0, 0), "商品");
  EXPECT_EQ(r.Text(0, 1, 0), "2.25");
  EXPECT_EQ(r.Text(0, 0, 1), "100");
  EXPECT_EQ(r.Text(0, 1, 1), "7");
  EXPECT_EQ(r.Sheet(0).LastRow(), 1);
  TStyleSheet& styles = r.workbook->StyleSheet();
  ASSERT_EQ(styles.cellFormats.size(), 1u);
  // The cell format's number format id maps to "0.00", and the font's option word 1 makes fonts[1]
  // bold.
  EXPECT_EQ(styles.numberFormats[styles.cellFormats[0].numFmtId], "0.00");
  EXPECT_TRUE(styles.fonts[1].bold);
}

}  // namespace
}  // namespace vantrel
