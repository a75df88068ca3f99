#include "catalogue/CustomGoodsFile.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Fields = std::vector<std::string>;

TEST(CustomGoodsFile, LinesSplitAndBlankLinesVanish) {
  const std::string text =
      "a\r\nb\n\n  \t \r\nc\rd\n\x1A"
      "after end";
  EXPECT_EQ(CustomGoodsLines(text), (Fields{"a", "b", "cd"}));
  // Kept lines keep their blanks.
  EXPECT_EQ(CustomGoodsLines(" x \n"), (Fields{" x "}));
  EXPECT_EQ(CustomGoodsLines(""), Fields{});
}

TEST(CustomGoodsFile, SeparatorComesFromTheQuotedStretches) {
  EXPECT_EQ(CustomGoodsSeparator("{商品编码}\"~~\""), "~~");
  EXPECT_EQ(CustomGoodsSeparator("\"~\" and \"|\""), "~|");
  EXPECT_EQ(CustomGoodsSeparator("{商品编码}\"\""), "");
  EXPECT_EQ(CustomGoodsSeparator("{商品编码}\"分隔"), "分隔");  // an unclosed quote runs to the end
}

TEST(CustomGoodsFile, RecordSplitting) {
  const struct {
    const char* line;
    const char* separator;
    Fields fields;
  } cases[] = {
      {"0001~~螺纹钢~~LWG", "~~", {"0001", "螺纹钢", "LWG"}},
      // A two-character separator inside a quoted field stays in it; later fields keep numbers.
      {"0002~~\"电缆~~铜芯\"~~DL~~~~0.13", "~~", {"0002", "电缆~~铜芯", "DL", "", "0.13"}},
      // A quote inside a quoted field that the separator does not follow stays in the text.
      {"1~~\"a\"b\"~~c", "~~", {"1", "a\"b", "c"}},
      // A quote closing at the end of the line.
      {"1~~\"x~~y\"", "~~", {"1", "x~~y"}},
      {"1~~", "~~", {"1", ""}},
      {"~~", "~~", {"", ""}},
      {" a ~ b ", "~", {" a ", " b "}},
      // A one-byte separator never matches inside a Chinese character.
      {"中@文@字", "@", {"中", "文", "字"}},
      // Multi-character separators of Chinese characters.
      {"甲分隔乙分隔丙", "分隔", {"甲", "乙", "丙"}},
      // Overlapping occurrences: the walk takes the first and goes on after it, so the second
      // one, begun inside the first, is no separator.
      {"a~~~b", "~~", {"a", "~b"}},
      {"xabababy", "aba", {"x", "baby"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitCustomGoodsRecord(c.line, c.separator), c.fields) << c.line;
}

TEST(CustomGoodsFile, FieldsBeyondTheSeventeenthAreDropped) {
  std::string line;
  for (int i = 1; i <= 20; ++i) line += (i > 1 ? "|" : "") + std::to_string(i);
  const Fields fields = SplitCustomGoodsRecord(line, "|");
  ASSERT_EQ(fields.size(), 17u);
  EXPECT_EQ(fields.back(), "17");
}

// A separator that a record matches up to its last character almost everywhere still splits the
// record at its one real occurrence (the time this takes is measured by the limits test).
TEST(CustomGoodsFile, LongSeparatorAgainstLongRecord) {
  const std::string separator = std::string(19999, 'a') + "b";
  const std::string record = std::string(200000, 'a') + "b";
  const std::string text = "{商品编码}\"" + separator + "\"\nx\ny\n" + record + "\n";
  const auto file = ParseCustomGoods(text);
  ASSERT_TRUE(file);
  ASSERT_EQ(file->records.size(), 1u);
  EXPECT_EQ(file->records[0], (Fields{std::string(200000 - 19999, 'a'), ""}));
}

TEST(CustomGoodsFile, HeaderRulesDecideAcceptance) {
  // Blank lines between the header lines do not count; the two lines after the header are skipped.
  auto file =
      ParseCustomGoods("\r\n{商品编码}\"~~\"\r\n\r\nline2\r\n   \r\nline3\r\n1~~甲\r\n2~~乙\r\n");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->separator, "~~");
  EXPECT_EQ(file->records, (std::vector<Fields>{{"1", "甲"}, {"2", "乙"}}));
  EXPECT_EQ(file->lines, (std::vector<size_t>{7, 8}));  // as an editor counts them
  // Header and two lines only: accepted, no records.
  file = ParseCustomGoods("{商品编码}\"~~\"\nx\ny\n");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->records.empty());
  EXPECT_FALSE(ParseCustomGoods(""));
  EXPECT_FALSE(ParseCustomGoods("\n \n"));
  EXPECT_FALSE(ParseCustomGoods("{商品名称}\"~~\"\nx\ny\n1~~a"));
  EXPECT_FALSE(ParseCustomGoods("{商品编码}~~\nx\ny\n1~~a"));
  EXPECT_FALSE(ParseCustomGoods("x\n{商品编码}\"~~\"\n"));  // the marker must be in the first line
}

}  // namespace
}  // namespace vantrel
