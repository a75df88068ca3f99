/*
 * Tests how the BIFF reader fills TStyleSheet and the workbook's style list from the globals
 * substream. The records cover fonts, number formats, cell formats, named styles and the palette.
 * Each test builds a BIFF8 or BIFF5 record stream with helper bodies and reads it through
 * ReadRecords inside a compound file. It then checks the decoded fields one by one, including
 * defaults for ids or indexes the file never declares.
 */
#include <gtest/gtest.h>

#include "BiffTestWorkbook.h"
#include "workbook/biff/BiffStyleDefaults.h"

namespace vantrel {
namespace {

using namespace test;

// The height is in twentieths of a point: 200 reads back as size 10. The 0x02 word makes the font
// italic, and the fourth byte after the weight becomes the charset, 134. The name is one length
// byte and one flag byte 0, followed by 8-bit characters.
TBody Font(uint16_t height, uint16_t color, uint16_t weight, const std::string& name) {
  return TBody()
      .U16(height)
      .U16(0x02)
      .U16(color)
      .U16(weight)
      .U16(0)
      .U8(1)
      .U8(2)
      .U8(134)
      .U8(0)
      .U8(static_cast<uint8_t>(name.size()))
      .U8(0)
      .Raw(name);
}

// The last two fields pack colours in 7-bit fields. The tests read top and bottom border colours
// 11 and 12 from the 32-bit word, and fill foreground 13 and background 65 from the 16-bit word.
TBody Xf(uint16_t font, uint16_t format) {
  return TBody()
      .U16(font)
      .U16(format)
      .U16(0x0001)
      .U8(0x2A)  // centred, wrap, bottom
      .U8(45)
      .U8(0x13)  // indent 3, shrink to fit
      .U8(0)
      .U16(0x2111)       // thin left, right and top, medium bottom
      .U16(0x8000 | 10)  // left colour 10, diagonal up
      .U32(0x04000000 | (12 << 7) | 11)
      .U16((65 << 7) | 13);
}

TEST(BiffStylesTest, FontsFormatsAndCellFormats) {
  TBiffBuilder b;
  b.Bof8(5);
  for (int i = 0; i < 5; ++i) {
    // Font 2 gets an out-of-range colour index of 300. Only font 3 has weight 700; weight 699 must
    // not count as bold. Heights run 200, 220, ..., 280 and names run F1 to F5.
    const uint16_t color = i == 1 ? 300 : 8;
    const uint16_t weight = i == 2 ? 700 : 699;
    b.Rec(0x0031,
          Font(static_cast<uint16_t>(200 + 20 * i), color, weight, "F" + std::to_string(i + 1)));
  }
  b.Rec(0x041E, TBody().U16(14).U16(10).U8(0).Raw("yyyy-mm-dd"))
      .Rec(0x041E, TBody().U16(164).U16(4).U8(1).Utf16(u"0.0元"))
      .Rec(0x00E0, Xf(3, 14))
      .Rec(0x00E0, Xf(5, 164))
      .Rec(0x00E0, Xf(0, 200))  // an id beyond the table
      .Rec(0x0293, TBody().U16(0x8000).U8(3).U8(0xFF))
      .Rec(0x0293, TBody().U16(0x0010).U16(5).U8(0).Raw("Money"))
      // Every PALETTE starts again from the default colours: the last one counts, and the
      // palette does not grow by one default set per record.
      .Rec(0x0092, TBody().U16(1).U32(0x00ABCDEF))
      .Rec(0x0092,
           [] {
             // Sixty grey entries of i × 0x010101, more than the palette's 58 user slots.
             TBody p = TBody().U16(60);
             for (uint32_t i = 0; i < 60; ++i) p.U32(0x010101 * i);
             return p;
           }())
      .Rec(0x0085, BoundSheet8("S"))
      .Eof()
      .Bof8(0x10)
      .Eof();
  TReadResult r = ReadRecords(b.bytes);
  ASSERT_EQ(r.error, "");
  TStyleSheet& s = r.workbook->StyleSheet();
  // The reader inserts a default font at index 0, so FONT record i lands at fonts[i].
  ASSERT_EQ(s.fonts.size(), 6u);  // the default font, then the five records
  EXPECT_DOUBLE_EQ(s.fonts[1].size, 10);
  EXPECT_EQ(s.fonts[1].name, "F1");
  EXPECT_TRUE(s.fonts[1].italic);
  EXPECT_EQ(s.fonts[1].color, (TXLSColor{TXLSColor::ckIndexed, 8, 0}));
  // An index past the palette gives colour value 0.
  EXPECT_EQ(s.fonts[2].color.value, 0u);  // colour index 300
  EXPECT_TRUE(s.fonts[3].bold);
  EXPECT_FALSE(s.fonts[4].bold);
  EXPECT_EQ(s.fonts[1].charset, 134);
  EXPECT_EQ(s.numberFormats[14], "yyyy-mm-dd");
  EXPECT_EQ(s.numberFormats[164], "0.0元");
  // Id 0 is filled with "General" without any record declaring it.
  EXPECT_EQ(s.numberFormats[0], "General");
  ASSERT_EQ(s.cellFormats.size(), 3u);
  // Font number 3 is the fourth FONT record, 5 the fifth (4 is never used).
  EXPECT_EQ(s.fonts[static_cast<size_t>(s.cellFormats[0].fontId)].name, "F4");
  EXPECT_EQ(s.fonts[static_cast<size_t>(s.cellFormats[1].fontId)].name, "F5");
  EXPECT_EQ(s.cellFormats[1].numFmtId, 164);
  EXPECT_EQ(s.cellFormats[2].numFmtId, 0);  // an id the file never declares
  const TXLSCellFormat& xf = s.cellFormats[0];
  EXPECT_EQ(xf.numFmtId, 14);
  EXPECT_EQ(xf.horizontal, 2);
  EXPECT_EQ(xf.vertical, 2);
  EXPECT_EQ(xf.rotation, 45);
  EXPECT_EQ(xf.indent, 3);
  EXPECT_TRUE(xf.wrapText);
  EXPECT_TRUE(xf.shrinkToFit);
  EXPECT_TRUE(xf.locked);
  const TXLSBorder& border = s.borders[static_cast<size_t>(xf.borderId)];
  EXPECT_EQ(border.left.style, 1);
  EXPECT_EQ(border.bottom.style, 2);
  EXPECT_EQ(border.left.color.value, 10u);
  EXPECT_TRUE(border.diagonalUp);
  EXPECT_FALSE(border.diagonalDown);
  EXPECT_EQ(border.top.color.value, 11u);
  EXPECT_EQ(border.bottom.color.value, 12u);
  const TXLSFill& fill = s.fills[static_cast<size_t>(xf.fillId)];
  EXPECT_EQ(fill.pattern, 1);
  EXPECT_EQ(fill.foreground.value, 13u);
  EXPECT_EQ(fill.background.value, 64u);                        // 65 is above 64
  EXPECT_NE(s.cellFormats[0].fillId, s.cellFormats[1].fillId);  // each XF has its own
  ASSERT_EQ(r.workbook->Styles().size(), 2u);
  EXPECT_EQ(r.workbook->Styles()[0].size(), 4u);
  // The first style record's body is 4 bytes.
  EXPECT_EQ(r.workbook->Styles()[1].size(), 10u);  // 4 + 5 characters + 1
  // 58 colours from index 8: 8 to 65, in this workbook's own palette.
  ASSERT_EQ(s.palette.size(), 66u);
  // Index 7 keeps its default colour. Index 9 is 0x010101 × 1 from the second palette, so the
  // 0xABCDEF from the first palette record is gone.
  EXPECT_EQ(s.palette[7], 0xFF00FFFFu);
  EXPECT_EQ(s.palette[8], 0xFF000000u);
  EXPECT_EQ(s.palette[9], 0xFF010101u);
  // 0x010101 × 57 = 0x393939, with alpha 0xFF added.
  EXPECT_EQ(s.palette[65], 0xFF393939u);
  // The shared default table is unchanged, so the workbook's palette is a separate copy.
  EXPECT_EQ(BiffDefaultPalette()[9], 0xFFFFFFFFu);
}

// BIFF5 bodies differ from BIFF8: the font name and the sheet name have a length byte with no flag
// byte, and the format has no id word. The stream is stored as "Book". The one XF names font 1 and
// format 164, yet it must equal a default TXLSCellFormat.
TEST(BiffStylesTest, Biff5CellFormatsTakeTheFirstEntries) {
  TBiffBuilder b;
  b.Bof5(5)
      .Rec(0x0031, TBody().U16(240).U16(0).U16(8).U16(700).U16(0).U8(0).U8(0).U8(0).U8(0).U8(5).Raw(
                       "Arial"))
      .Rec(0x041E, TBody().U16(164).U8(3).Raw("0.0"))
      .Rec(0x00E0, TBody().U16(1).U16(164).Zeros(12))
      .Rec(0x0085, TBody().U32(0).U8(0).U8(0).U8(1).Raw("S"))
      .Eof()
      .Bof5(0x10)
      .Eof();
  TReadResult r = ReadRecords(b.bytes, "Book");
  ASSERT_EQ(r.error, "");
  TStyleSheet& s = r.workbook->StyleSheet();
  EXPECT_EQ(s.fonts[1].name, "Arial");
  EXPECT_TRUE(s.fonts[1].bold);
  EXPECT_EQ(s.numberFormats[164], "0.0");
  ASSERT_EQ(s.cellFormats.size(), 1u);
  EXPECT_EQ(s.cellFormats[0], TXLSCellFormat());
}

}  // namespace
}  // namespace vantrel
