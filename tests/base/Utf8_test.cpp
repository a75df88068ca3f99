#include <gtest/gtest.h>

#include <string>

#include "base/Utf8.h"

namespace vantrel {
namespace {

TEST(Utf8, LengthAndPrefixCountCharactersNotBytes) {
  struct TCase {
    std::string text;
    size_t count;        // characters asked for
    size_t length;       // Utf8Length(text)
    std::string prefix;  // Utf8Prefix(text, count)
  };
  const TCase cases[] = {
      {"", 3, 0, ""},
      {"abc", 0, 3, ""},
      {"abc", 2, 3, "ab"},
      {"abc", 9, 3, "abc"},
      // Two, three and four bytes per character: a cut falls between characters only.
      {"é中𝄞x", 1, 4, "é"},
      {"é中𝄞x", 2, 4, "é中"},
      {"é中𝄞x", 3, 4, "é中𝄞"},
      {"复核人张三李四王五", 8, 9, "复核人张三李四王"},
      // Invalid bytes are kept: a lone lead byte is a character, a stray continuation byte stays
      // with the character before it, and before the first character it is kept by every cut.
      {"\xE4"
       "ab",
       1, 3, "\xE4"},
      {"a\x80\x80"
       "b",
       1, 2, "a\x80\x80"},
      {"\x80\x80"
       "ab",
       0, 2, "\x80\x80"},
      {"\x80\x80"
       "ab",
       1, 2,
       "\x80\x80"
       "a"},
      {"\xFF\xFE", 1, 2, "\xFF"},
      // A sequence cut short at the end of the text is one character.
      {"a\xE4\xB8", 5, 2, "a\xE4\xB8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
    EXPECT_EQ(Utf8Prefix(c.text, c.count), c.prefix) << c.text << " / " << c.count;
  }
}

}  // namespace
}  // namespace vantrel
