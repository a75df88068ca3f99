#include <gtest/gtest.h>

#include "BiffTestWorkbook.h"

namespace vantrel {
namespace {

using namespace test;

// Globals whose SST record body is `sst`, followed by the given CONTINUE bodies, then one sheet.
TReadResult ReadSst(const TBody& sst, std::vector<TBody> continues = {}) {
  TBiffBuilder b;
  b.Bof8(0x0005).Rec(0x0085, BoundSheet8("S")).Rec(0x00FC, sst);
  for (const TBody& c : continues) b.Rec(0x003C, c);
  b.Rec(0x00FF, TBody().U16(8)).Eof().Bof8(0x0010).Eof();
  return ReadRecords(b.bytes);
}

std::vector<std::string> Strings(const TReadResult& r) {
  std::vector<std::string> out;
  for (int i = 0; i < r.strings->Count(); ++i) out.push_back(r.strings->GetString(i));
  return out;
}

TEST(BiffSstTest, StringsSplitOverContinueRecords) {
  using V = std::vector<std::string>;
  // A string that ends with the SST record, the next one at the start of the CONTINUE record.
  TReadResult r =
      ReadSst(TBody().U32(2).U32(2).U16(3).U8(0).Raw("abc"), {TBody().U16(1).U8(1).Utf16(u"税")});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"abc", "税"}));

  // 10 8-bit characters with 4 in the SST record, continued as 8-bit...
  r = ReadSst(TBody().U32(1).U32(1).U16(10).U8(0).Raw("abcd"), {TBody().U8(0).Raw("efghij")});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"abcdefghij"}));
  EXPECT_EQ(r.strings->Form(0), 0);
  // ...or as UTF-16: the whole string becomes UTF-16.
  r = ReadSst(TBody().U32(1).U32(1).U16(10).U8(0).Raw("abcd"),
              {TBody().U8(1).Utf16(u"商品名称ef")});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"abcd商品名称ef"}));
  EXPECT_EQ(r.strings->Form(0), 1);
  // A UTF-16 string continued as 8-bit: the 8-bit bytes become characters of their own.
  r = ReadSst(TBody().U32(1).U32(1).U16(4).U8(1).Utf16(u"数"), {TBody().U8(0).Raw("\xD7z\xE9")});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"数×zé"}));
}

TEST(BiffSstTest, RichAndPhoneticStrings) {
  using V = std::vector<std::string>;
  // Runs that start in the SST record and end in the CONTINUE record (no width byte), then a
  // string with phonetic data, then a plain one.
  TReadResult r =
      ReadSst(TBody().U32(3).U32(3).U16(3).U8(0x08).U16(2).Raw("xyz").U16(0).U16(5).U16(1),
              {TBody()
                   .U16(6)  // second run: from 1, font number 6
                   .U16(2)
                   .U8(0x04)
                   .U32(6)
                   .Raw("pq")
                   .Raw({1, 2, 3, 4, 5, 6})
                   .U16(1)
                   .U8(0)
                   .Raw("!")});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"xyz", "pq", "!"}));
  ASSERT_EQ(r.strings->FontRuns(0).size(), 2u);
  EXPECT_EQ(r.strings->FontRuns(0)[1].first, 1u);
}

TEST(BiffSstTest, CountsAndFailures) {
  // No strings, and a count with the top bit set reads none.
  EXPECT_EQ(ReadSst(TBody().U32(0).U32(0)).strings->Count(), 0);
  EXPECT_EQ(ReadSst(TBody().U32(0).U32(0x80000005).U16(1).U8(0).Raw("a")).strings->Count(), 0);
  // A table that announces 2^31 - 1 strings but holds two ends with its last record.
  TReadResult r =
      ReadSst(TBody().U32(9).U32(0x7FFFFFFF).U16(1).U8(0).Raw("a").U16(1).U8(0).Raw("b"));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.strings->Count(), 2);

  r = ReadSst(TBody().U32(1).U32(1).U16(1).U8(0x02).Raw("a"));
  EXPECT_NE(r.error.find("\rSTT: Unhandled string type in Read (02)"), std::string::npos)
      << r.error;
  // The characters run over the end of the table with no CONTINUE record.
  TBiffBuilder b;
  b.Bof8(0x0005)
      .Rec(0x0085, BoundSheet8("S"))
      .Rec(0x00FC, TBody().U32(1).U32(1).U16(9).U8(0).Raw("abc"));
  b.Rec(0x00FF, TBody().U16(8)).Eof().Bof8(0x0010).Eof();
  r = ReadRecords(b.bytes);
  EXPECT_NE(r.error.find("\rCONTINUE record is missing in SST"), std::string::npos) << r.error;
}

// Strings come only from bytes that are there: empty records are passed through, and a record
// cut short by the end of the stream holds only what is left of it (no phantom empty strings
// from the length its header promised).
TEST(BiffSstTest, EmptyRecordsAndTablesCutShort) {
  using V = std::vector<std::string>;
  TReadResult r = ReadSst(TBody(), {TBody(), TBody().U32(1).U32(1).U16(1).U8(0).Raw("a")});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"a"}));

  TBiffBuilder b;
  b.Bof8(0x0005).Rec(0x0085, BoundSheet8("S"));
  const TBody sst = TBody().U32(1000).U32(1000).U16(2).U8(0).Raw("ab").U16(1).U8(0).Raw("c");
  TBody header;
  header.U16(0x00FC).U16(1000);
  b.bytes.insert(b.bytes.end(), header.bytes.begin(), header.bytes.end());
  b.bytes.insert(b.bytes.end(), sst.bytes.begin(), sst.bytes.end());
  r = ReadRecords(b.bytes);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Strings(r), (V{"ab", "c"}));

  // Formatting runs announced by the thousand but not there: a clear failure, nothing made up.
  r = ReadSst(TBody().U32(1).U32(1).U16(1).U8(0x08).U16(65535).Raw("x").U16(0).U16(0));
  EXPECT_NE(r.error.find("\rCONTINUE record is missing in SST"), std::string::npos) << r.error;
  EXPECT_EQ(r.strings->Count(), 0);
}

}  // namespace
}  // namespace vantrel
