/*
 * Checks the text conversions. UTF-8 and UTF-16 round trip, with invalid input replaced by U+FFFD.
 * GBK is encoded and decoded in both directions, and encoding stops at the first character GBK
 * cannot hold, reporting it with its byte offset. Decoders are chosen by code page number.
 */
#include "base/TextCodec.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(TextCodec, Utf8AndUtf16RoundTrip) {
  const std::string text = "销货清单 10×20 €😀";
  const std::u16string units = Utf8ToUtf16(text);
  // Four Chinese characters, two spaces, five for 10×20 and one for €, plus two for the emoji,
  // make 14.
  EXPECT_EQ(units.size(), 14u);  // the emoji takes a surrogate pair
  EXPECT_EQ(Utf16ToUtf8(units), text);
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800z"), "a\uFFFDz");  // lone surrogate
  EXPECT_EQ(Utf8ToUtf16("a\xFFz"), u"a\uFFFDz");    // invalid byte
}

TEST(TextCodec, GbkBothWays) {
  const TGbkResult gbk = Utf8ToGbk("发票 A");
  ASSERT_FALSE(gbk.failure);
  EXPECT_EQ(gbk.bytes, "\xB7\xA2\xC6\xB1 A");
  EXPECT_EQ(GbkToUtf8(gbk.bytes), "发票 A");
  EXPECT_EQ(GbkToUtf8("\xB7"), "\uFFFD");  // truncated sequence
}

TEST(TextCodec, GbkReportsTheFirstCharacterItCannotHold) {
  const TGbkResult gbk = Utf8ToGbk("商品😀名");
  ASSERT_TRUE(gbk.failure);
  EXPECT_EQ(gbk.failure->character, U'😀');
  EXPECT_EQ(gbk.failure->utf8, "😀");
  // Two three-byte characters come before the emoji, giving offset 6.
  EXPECT_EQ(gbk.failure->byteOffset, 6u);
  // On failure no partial output is returned.
  EXPECT_TRUE(gbk.bytes.empty());
}

TEST(TextCodec, CodePagesOfOldWorkbooks) {
  EXPECT_EQ(TTextDecoder(CodePageCharset(936)).Decode("\xB7\xA2\xC6\xB1"), "发票");
  EXPECT_EQ(TTextDecoder(CodePageCharset(1252)).Decode("caf\xE9 \x80"), "café €");
  EXPECT_EQ(CodePageCharset(1200), "UTF-16LE");
  EXPECT_EQ(CodePageCharset(32768), "MACINTOSH");
}

}  // namespace
}  // namespace vantrel
