// Damaged .xls files: every one ends in a read or in an EXLSError with a message, never in a crash,
// a hang or unbounded memory (the sanitizers watch the rest).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "BiffTestWorkbook.h"
#include "HostileRecords.h"
#include "workbook/XLSError.h"

namespace vantrel {
namespace {

using namespace test;

std::vector<uint8_t> SampleRecords() {
  TBiffBuilder b;
  b.Bof8(5)
      .Rec(0x0042, TBody().U16(1200))
      .Rec(0x0031, TBody().U16(200).Zeros(12).U8(5).U8(0).Raw("Arial"))
      .Rec(0x00E0, TBody().Zeros(20))
      .Rec(0x0085, BoundSheet8("One"))
      .Rec(0x0085, BoundSheet8("Two"))
      .Rec(0x00FC, TBody()
                       .U32(3)
                       .U32(3)
                       .U16(3)
                       .U8(0)
                       .Raw("abc")
                       .U16(2)
                       .U8(1)
                       .Utf16(u"商品")
                       .U16(1)
                       .U8(8)
                       .U16(1)
                       .Raw("x")
                       .U32(0))
      .Eof()
      .Bof8(0x10)
      .Rec(0x0200, TBody().U32(0).U32(5).U16(0).U16(4).U16(0))
      .Rec(0x00FD, TBody().U16(0).U16(0).U16(15).U32(1))
      .Rec(0x00BD, TBody().U16(1).U16(0).U16(15).U32(0x192).U16(15).U32(0x193).U16(1))
      .Rec(0x0006, TBody().U16(2).U16(0).U16(15).F64(3).U16(8).U32(0).U16(5).Raw({1, 2, 0, 0, 0}))
      .Rec(0x04BC, TBody().U16(2).U16(4).U8(0).U8(0).U16(0).U16(3).Raw({0x1E, 3, 0}))
      .Rec(0x0006, TBody()
                       .U16(3)
                       .U16(1)
                       .U16(15)
                       .Raw({0, 0, 0, 0, 0, 0, 0xFF, 0xFF})
                       .U16(0)
                       .U32(0)
                       .U16(3)
                       .Raw({0x17, 0, 0}))
      .Rec(0x0207, TBody().U16(2).U8(0).Raw("hi"))
      .Eof()
      .Bof8(0x10)
      .Rec(0x0204, TBody().U16(0).U16(0).U16(15).U16(3).U8(0).Raw("end"))
      .Eof();
  return b.bytes;
}

TEST(BiffBadInputTest, TheSampleReads) {
  TReadResult r = ReadRecords(SampleRecords());
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Text(0, 0, 0), "商品");
  EXPECT_EQ(r.Text(1, 0, 0), "end");
}

// Every sheet's name and cell texts, row by row.
std::string Content(TReadResult& r) {
  std::string text;
  for (int i = 0; i < r.sheets->Count(); ++i) {
    text += r.Sheet(i).Name() + ":";
    for (int row = 0; row <= r.Sheet(i).LastRow(); ++row)
      for (int col = 0; col <= r.Sheet(i).LastCol(); ++col) text += r.Text(i, col, row) + "|";
    text += "\n";
  }
  return text;
}

// A workbook stream cut short reads what lies before the cut, or fails where a record needs what
// was cut away.
TEST(BiffBadInputTest, TruncatedStreams) {
  const std::vector<uint8_t> records = SampleRecords();
  TReadResult whole = ReadRecords(records);
  ASSERT_EQ(whole.error, "");
  ASSERT_EQ(Content(whole), "One:商品||||100|1|||3|||||hi|||||||\nTwo:end|\n");
  struct TCase {
    size_t cut;
    std::string error;
    std::string content;
  };
  const TCase cases[] = {
      {0, "The file is not an Excel workbook", ""},
      {105, "", "One:\nTwo:\n"},  // after the sheet list
      {111, "Error on reading record # 6, 00FC Offs: 0000006F\rCONTINUE record is missing in SST",
       "One:\nTwo:\n"},
      {177, "", "One:\nTwo:\n"},  // the globals whole
      {246, "", "One:商品||||100|1|||3||||||||||||\nTwo:\n"},
      // The FORMULA that points at a shared formula whose SHRFMLA was cut away.
      {249,
       "Error on reading record # 12, 0006 Offs: 000000F9\rFixup error in shared formula at "
       "C=0,R=2 "
       "(A3)",
       "One:商品||||100|1|||||||||||||||\nTwo:\n"},
      {330, "", "One:商品||||100|1|||3|||||hi|||||||\nTwo:\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.cut);
    TReadResult r = ReadRecords(std::vector<uint8_t>(records.begin(), records.begin() + c.cut));
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(Content(r), c.content);
  }
}

// A compound file cut short fails with the damage it found; a cut in the last sectors leaves a
// file whose missing bytes read as zero, so it reads exactly as the record stream would with the
// bytes beyond the cut set to zero.
TEST(BiffBadInputTest, TruncatedCompoundFiles) {
  const std::vector<uint8_t> records = SampleRecords();
  TCfbBuilder cfb;
  cfb.Add("Workbook", records);
  const std::vector<uint8_t> file = cfb.Build();
  const auto at = std::search(file.begin(), file.end(), records.begin(), records.end());
  ASSERT_NE(at, file.end());
  const size_t offset = static_cast<size_t>(at - file.begin());
  int readWhole = 0;
  for (size_t n = 0; n < file.size(); n += 61) {
    SCOPED_TRACE(n);
    TReadResult r;
    try {
      ReadBytes(*r.workbook, std::vector<uint8_t>(file.begin(), file.begin() + n));
    } catch (const EXLSError& e) {
      r.error = e.what();
    }
    if (n == 0) {
      EXPECT_EQ(r.error, "The file is not an Excel workbook");
    } else if (!r.error.empty()) {
      EXPECT_EQ(r.error.rfind("The compound file is damaged: ", 0), 0u) << r.error;
    } else {
      std::vector<uint8_t> zeroed = records;
      for (size_t i = 0; i < zeroed.size(); ++i)
        if (offset + i >= n) zeroed[i] = 0;
      TReadResult expected = ReadRecords(zeroed);
      EXPECT_EQ(Content(r), Content(expected));
      ++readWhole;
    }
  }
  EXPECT_GT(readWhole, 0);  // some cuts lie in the last sectors
}

// Random damage to record headers and bodies: lengths beyond the stream, huge counts, odd
// lengths, indexes beyond the tables.
TEST(BiffBadInputTest, RandomDamage) {
  const std::vector<uint8_t> records = SampleRecords();
  std::mt19937 random(20240601);
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> damaged = records;
    const int changes = 1 + round % 4;
    for (int i = 0; i < changes; ++i) {
      const size_t at = random() % damaged.size();
      damaged[at] = static_cast<uint8_t>(round % 3 == 0 ? 0xFF : random());
    }
    TReadResult r = ReadRecords(damaged);
    if (!r.error.empty()) {
      EXPECT_GT(r.error.size(), 5u);
    }
  }
}

TEST(BiffBadInputTest, AnnouncedSizesBeyondTheData) {
  struct TCase {
    const char* name;
    TBiffBuilder records;
  };
  TCase cases[] = {
      {"record length beyond the stream", OneSheet8().Rec(0x0203, std::vector<uint8_t>(4))},
      {"SST announcing 2^31 - 1 strings", TBiffBuilder()
                                              .Bof8(5)
                                              .Rec(0x0085, BoundSheet8("S"))
                                              .Rec(0x00FC, TBody().U32(~0u).U32(0x7FFFFFFF))},
      {"MULRK of odd length", OneSheet8().Rec(0x00BD, TBody().U16(0).U16(0).U16(0).U32(2).U8(1))},
      {"MULBLANK shorter than its head", OneSheet8().Rec(0x00BE, TBody().U16(0).U16(0))},
      {"LABEL longer than its record",
       OneSheet8().Rec(0x0204, Cell(0, 0).U16(60000).U8(1).Raw("ab"))},
      {"column beyond XFD", OneSheet8().Rec(0x0203, Cell(0, 40000).F64(1))},
      {"dimension of 4 billion rows",
       OneSheet8().Rec(0x0200, TBody().U32(0).U32(~0u).U16(0).U16(~0))},
      {"empty records", OneSheet8().Rec(0x0203).Rec(0x0006).Rec(0x0085).Rec(0x00FD).Rec(0x0208)},
      {"drawing group longer than its records",
       OneSheet8().Rec(0x00EB, TBody().U16(0xF).U16(0xF000).U32(100000).Zeros(20))},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.records.Eof();
    TReadResult r = ReadRecords(c.records.bytes);
    if (!r.error.empty()) {
      EXPECT_NE(r.error.find("Error on reading record"), std::string::npos) << r.error;
    }
    if (r.sheets->Count() > 0) {
      EXPECT_LE(r.Sheet(0).LastRow(), 1048575);
      EXPECT_LE(r.Sheet(0).LastCol(), 16383);
    }
  }
}

// A record shorter than its fields: what a handler reads past its end is zero, never a byte of
// the record before. A record cut short by the end of the stream counts as long as what it holds.
TEST(BiffBadInputTest, ShortRecordsReadAsZero) {
  TBiffBuilder b = OneSheet8();
  b.Rec(0x0203, Cell(0, 0).F64(1.5))                    // value bytes 3F F8 at offsets 12, 13
      .Rec(0x0203, Cell(1, 0).Raw({0, 0, 0, 0, 0, 0}))  // 12 bytes: offsets 12, 13 missing
      .Rec(0x0205, Cell(2, 0).U8(1))                    // BOOLERR without its error flag
      .Rec(0x0204, Cell(3, 0).U16(5).U8(0).Raw("ab"))   // LABEL with 2 of its 5 characters
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Text(0, 0, 0), "1.5");
  EXPECT_EQ(r.Text(0, 0, 1), "0");
  EXPECT_EQ(r.Text(0, 0, 2), "TRUE");
  EXPECT_EQ(r.Text(0, 0, 3), "ab");

  // A MULBLANK whose header promises 8000 bytes at the end of the stream: two blanks from the
  // ten bytes that are there, not four thousand from the promise.
  TBiffBuilder cut = OneSheet8();
  TBody header;
  header.U16(0x00BE).U16(8000);
  cut.bytes.insert(cut.bytes.end(), header.bytes.begin(), header.bytes.end());
  const TBody body = TBody().U16(0).U16(0).U16(15).U16(15).U16(15);
  cut.bytes.insert(cut.bytes.end(), body.bytes.begin(), body.bytes.end());
  r = ReadRecords(cut.bytes);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.Sheet(0).Cells().MaxCol(), 1);
}

// Thirty thousand sheets all read (the limits test measures that this stays linear in time); a
// repeated name is still refused.
TEST(BiffBadInputTest, ManySheets) {
  TReadResult r = ReadRecords(ManySheetsRecords(kManySheets));
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.sheets->Count(), kManySheets);
  EXPECT_EQ(r.Sheet(kManySheets - 1).Name(), "S29999");

  TBiffBuilder twice;
  twice.Bof8(5).Rec(0x0085, BoundSheet8("Goods")).Rec(0x0085, BoundSheet8("GOODS")).Eof();
  twice.Bof8(0x10).Eof().Bof8(0x10).Eof();
  r = ReadRecords(twice.bytes);
  EXPECT_NE(r.error.find("Sheet name \"GOODS\" allready exists"), std::string::npos) << r.error;
}

// Files made to be slow or to blow up fail with the budget's message; the same kinds of records
// in the amounts real files use read as before (the limits test measures the time each takes).
TEST(BiffBadInputTest, WorkBeyondTheBudgetFailsClearly) {
  for (const THostileCase& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    TReadResult r = ReadRecords(c.records);
    if (*c.error)
      EXPECT_NE(
          r.error.find(std::string("The file needs too much work to read for its size ") + c.error),
          std::string::npos)
          << r.error;
    else
      EXPECT_EQ(r.error, "");
  }
}

}  // namespace
}  // namespace vantrel
