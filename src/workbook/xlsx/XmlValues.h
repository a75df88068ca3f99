#pragma once
// Text of XML parts as the element objects take it: entity decoding, and the conversions of
// attribute values and element texts into integers, Booleans, numbers and enumerations.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantrel {

// The blanks of XML: space, tab, line feed, carriage return.
inline bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The first `c` in [p, end), or nullptr. What the readers look for is mostly a few bytes away (a
// cell's value, an attribute's value, the next tag right after an end tag), so a short look comes
// before the library search, whose call costs more than such a look.
inline const char* FindXmlByte(const char* p, const char* end, char c) {
  const char* const stop = end - p > 16 ? p + 16 : end;
  for (; p < stop; ++p)
    if (*p == c) return p;
  if (p == end) return nullptr;
  return static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(end - p)));
}

// Appends `raw` to `out` with its references decoded. The five named entities are recognised by
// the sum of the bytes between "&" and the next ";" (gt 219, lt 224, amp 318, apos 435, quot 457),
// numeric character references (&#NNN; and &#xHHHH;) become their character in UTF-8, any other
// reference is dropped, and an "&" without a ";" after it stays as it is. Decoding is done once:
// "&amp;lt;" gives "&lt;".
void XmlDecodeAppend(std::string_view raw, std::string& out);
std::string XmlDecode(std::string_view raw);

// A 32-bit signed decimal integer with an optional sign; anything else gives `fallback`.
int32_t XmlToInt(std::string_view text, int32_t fallback = 0);
// A non-negative decimal integer up to 2^32 - 1; anything else gives `fallback`.
uint32_t XmlToUInt(std::string_view text, uint32_t fallback = 0);
// "true" or "1" give true, "false" or "0" false (letters without regard to case); else `fallback`.
bool XmlToBool(std::string_view text, bool fallback = false);
// A decimal number with "." as the decimal mark and an optional exponent; blanks around it are
// allowed. Anything else (or a value out of the double range) gives `fallback`. Numbers of at
// most 15 digits with a small exponent are converted exactly without the general parser.
double XmlToFloat(std::string_view text, double fallback = 0);
// The position of `text` among `names`, compared without regard to ASCII case; 0 when absent.
int XmlToEnum(std::string_view text, std::initializer_list<std::string_view> names);

// ASCII case-insensitive equality.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vantrel
