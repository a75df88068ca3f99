/*
 * Turns the raw bytes of XML texts and attribute values into strings and typed values.
 * XmlDecodeAppend expands numeric references and the five predefined entities, with
 * NumericReference parsing the "#…" forms. The XmlTo… converters return the caller's fallback
 * whenever the whole text is not one valid value, instead of failing. XmlToFloat parses short
 * decimals itself and hands everything else to std::from_chars.
 */
#include "workbook/xlsx/XmlValues.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/TextCodec.h"

namespace vantrel {

namespace {

// The character of a numeric reference body ("#60", "#x3C"), or 0 when it is none.
char32_t NumericReference(std::string_view body) {
  // "#" alone or an empty body is no reference; "#x" with no digits is caught just below.
  if (body.size() < 2 || body[0] != '#') return 0;
  int base = 10;
  size_t i = 1;
  if (body[1] == 'x' || body[1] == 'X') {
    base = 16;
    i = 2;
  }
  if (i >= body.size()) return 0;
  uint32_t value = 0;
  for (; i < body.size(); ++i) {
    const char c = body[i];
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<uint32_t>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = static_cast<uint32_t>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<uint32_t>(c - 'A' + 10);
    else
      return 0;
    value = value * static_cast<uint32_t>(base) + d;
    // Checking after each digit keeps the 32-bit value from overflowing on long digit runs. For
    // example, "#x3C" gives 3*16+12 = 60.
    if (value > 0x10FFFF) return 0;
  }
  // Surrogate code points are no characters.
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return value;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsXmlSpace(s.back())) s.remove_suffix(1);
  return s;
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

void XmlDecodeAppend(std::string_view raw, std::string& out) {
  size_t i = 0;
  const size_t n = raw.size();
  while (i < n) {
    const char* amp = static_cast<const char*>(std::memchr(raw.data() + i, '&', n - i));
    if (!amp) {
      out.append(raw.data() + i, n - i);
      return;
    }
    const size_t a = static_cast<size_t>(amp - raw.data());
    out.append(raw.data() + i, a - i);
    // The search for ";" stops at the end of `raw`, so a reference never reaches past the value.
    const char* semi = static_cast<const char*>(std::memchr(amp + 1, ';', n - a - 1));
    if (!semi) {
      // No ";" follows: the rest stays as it is.
      out.append(raw.data() + a, n - a);
      return;
    }
    const std::string_view body(amp + 1, static_cast<size_t>(semi - amp - 1));
    const size_t after = static_cast<size_t>(semi - raw.data()) + 1;
    if (const char32_t c = NumericReference(body)) {
      AppendCodePointAsUtf8(c, out);
      i = after;
      continue;
    }
    // Named entities are told apart by the byte sum of their body. For example, "amp" sums
    // 97+109+112 = 318, "lt" 224 and "gt" 219.
    unsigned sum = 0;
    for (const char c : body) sum += static_cast<uint8_t>(c);
    char decoded = 0;
    size_t length = 0;  // of the entity whose sum matched, "&" and ";" included
    switch (sum) {
      case 219:
        decoded = '>', length = 4;
        break;
      case 224:
        decoded = '<', length = 4;
        break;
      case 318:
        decoded = '&', length = 5;
        break;
      case 435:
        decoded = '\'', length = 6;
        break;
      case 457:
        decoded = '"', length = 6;
        break;
      default:
        break;
    }
    if (decoded) {
      out.push_back(decoded);
      // For "&amp;" at `a`, a+5 lands just past its ";". The min keeps `i` inside `raw`.
      i = std::min(a + length, n);
    } else {
      i = after;  // an unknown reference is dropped
    }
  }
}

std::string XmlDecode(std::string_view raw) {
  std::string out;
  XmlDecodeAppend(raw, out);
  return out;
}

int32_t XmlToInt(std::string_view text, int32_t fallback) {
  // std::from_chars takes no "+", so one leading "+" is stripped here, and a second one gives the
  // fallback.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return fallback;
  int32_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Overflow, trailing bytes or no digits all give the fallback.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return fallback;
  return v;
}

uint32_t XmlToUInt(std::string_view text, uint32_t fallback) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return fallback;
  uint32_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return fallback;
  return v;
}

// Only ASCII letters are folded; other bytes must match exactly.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool XmlToBool(std::string_view text, bool fallback) {
  if (text == "1" || SameTextIgnoringCase(text, "true")) return true;
  if (text == "0" || SameTextIgnoringCase(text, "false")) return false;
  return fallback;
}

// Surrounding XML whitespace is ignored. Infinite or unparsable text, such as "1e400" or "abc",
// gives the fallback.
double XmlToFloat(std::string_view text, double fallback) {
  text = Trim(text);
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  // The sign is taken here because the from_chars fallback below starts after it, at numberStart.
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const numberStart = p;
  uint64_t mantissa = 0;
  int digits = 0;    // significant digits taken into the mantissa
  int dropped = 0;   // integer digits beyond the mantissa's reach
  int fraction = 0;  // fraction digits taken into the mantissa
  bool any = false, exact = true;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    any = true;
    // Leading zeros add nothing to the mantissa, so they do not use up its 19 digits.
    if (mantissa == 0 && *p == '0') continue;
    if (digits < 19) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
      ++digits;
    } else {
      ++dropped;
      exact = false;
    }
  }
  if (p < end && *p == '.') {
    for (++p; p < end && *p >= '0' && *p <= '9'; ++p) {
      any = true;
      // Zeros before the first significant fraction digit still shift the scale. For "0.05":
      // fraction 2 and mantissa 5, so e10 = -2 and 5/100 = 0.05.
      if (mantissa == 0 && *p == '0') {
        ++fraction;
        continue;
      }
      if (digits < 19) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        ++digits;
        ++fraction;
      } else if (*p != '0') {
        exact = false;
      }
    }
  }
  if (!any) return fallback;
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool expNegative = false;
    if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
    if (p == end || *p < '0' || *p > '9') return fallback;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    if (expNegative) exponent = -exponent;
  }
  if (p != end) return fallback;
  const int e10 = exponent - fraction + dropped;
  // Integers up to 2^53 and powers of ten up to 1e22 are exact doubles, hence these bounds.
  if (exact && mantissa <= (uint64_t{1} << 53) && e10 >= -22 && e10 <= 22) {
    // Both operands are exact doubles, so one division or multiplication rounds correctly.
    double v = static_cast<double>(mantissa);
    v = e10 < 0 ? v / kPow10[-e10] : v * kPow10[e10];
    return negative ? -v : v;
  }
  double v = 0;
  // Whatever the fast path cannot round exactly is reparsed from the digits by from_chars.
  const auto r = std::from_chars(numberStart, end, v);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return fallback;
  return negative ? -v : v;
}

// Returns the index of the first name matching without regard to ASCII case. An unmatched text
// also gives 0, the same as the first name.
int XmlToEnum(std::string_view text, std::initializer_list<std::string_view> names) {
  int i = 0;
  for (const auto& n : names) {
    if (SameTextIgnoringCase(text, n)) return i;
    ++i;
  }
  return 0;
}

}  // namespace vantrel
