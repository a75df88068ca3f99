#include "base/NumberText.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/Errors.h"

namespace vantrel {
namespace {

// A finite non-zero number as decimal digits: value = 0.d1 d2 ... dn x 10^(exponent + 1), that is
// d1 stands at the place 10^exponent. Digits carry no trailing zeros. Held in place, so turning a
// number into text allocates nothing.
struct TDecimal {
  bool negative = false;
  char digits[24] = {};  // up to 18 significant digits
  int count = 0;         // 0 means zero
  int exponent = 0;

  std::string_view Digits() const { return {digits, static_cast<size_t>(count)}; }
  void Push(char c) {
    if (count < static_cast<int>(sizeof digits)) digits[count++] = c;
  }
  void DropTrailingZeros() {
    while (count > 0 && digits[count - 1] == '0') --count;
  }
};

// Reads the digits and exponent of a "[-]d.ddde[+-]xx" text.
TDecimal FromScientific(const char* p, const char* end) {
  TDecimal d;
  if (p < end && *p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.Push(*p);
  if (p < end) std::from_chars(p + 1 + (p + 1 < end && p[1] == '+'), end, d.exponent);
  d.DropTrailingZeros();
  return d;
}

TDecimal ToDecimal(long double value, int precision) {
  if (value == 0) return {};
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, value);
  return FromScientific(buf, buf + std::min<int>(n, sizeof buf - 1));
}

// The 15-significant-digit decimal of a double. Most numbers in workbooks have a shortest
// round-trip form of at most 15 digits; those digits are then exactly what rounding to 15 places
// gives, and std::to_chars finds them far faster than printf's exact conversion. The others take
// std::to_chars with 15 digits, which rounds the exact binary value as printf does (ties to even).
// Subnormal numbers carry fewer digits than 15, so their shortest form can be shorter than their
// 15-digit rounding: they skip the shortest form.
TDecimal Decimal15(double value) {
  if (value == 0) return {};
  char buf[40];
  if (std::isnormal(value)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    if (r.ec == std::errc()) {
      TDecimal d = FromScientific(buf, r.ptr);
      // The shortest form has at most 17 digits; up to 15 of them it is the 15-digit rounding.
      int significant = 0;
      for (const char* p = buf; p < r.ptr && *p != 'e'; ++p) significant += *p >= '0' && *p <= '9';
      if (significant <= 15) return d;
    }
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  if (r.ec == std::errc()) return FromScientific(buf, r.ptr);
  return ToDecimal(value, 15);
}

std::string NonFinite(long double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Fixed notation for -5 <= exponent < maxExponent, exponent notation otherwise.
void AppendGeneralText(const TDecimal& d, int maxExponent, std::string& out) {
  if (d.count == 0) {
    out.push_back('0');
    return;
  }
  if (d.negative) out.push_back('-');
  const std::string_view digits = d.Digits();
  const int n = d.count;
  const int e = d.exponent;
  if (e >= -5 && e < maxExponent) {
    if (e >= 0) {
      if (n <= e + 1) {
        out += digits;
        out.append(static_cast<size_t>(e + 1 - n), '0');
      } else {
        out += digits.substr(0, static_cast<size_t>(e + 1));
        out.push_back('.');
        out += digits.substr(static_cast<size_t>(e + 1));
      }
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-e - 1), '0');
      out += digits;
    }
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out += digits.substr(1);
    }
    out.push_back('E');
    char exponent[8];
    out.append(exponent,
               static_cast<size_t>(std::to_chars(exponent, exponent + 8, e).ptr - exponent));
  }
}

locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

[[noreturn]] void ThrowNotAFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

void AppendFloatText(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += NonFinite(value);
    return;
  }
  AppendGeneralText(Decimal15(value), 15, out);
}

std::string FloatToText(double value) {
  std::string out;
  AppendFloatText(value, out);
  return out;
}

std::string ExtendedToText(long double value) {
  if (!std::isfinite(value)) return NonFinite(value);
  std::string out;
  AppendGeneralText(ToDecimal(value, 18), 18, out);
  return out;
}

std::string RoundDecimalText(double value, int places) {
  if (!std::isfinite(value)) return NonFinite(value);
  if (places < 0) places = 0;
  const TDecimal d = Decimal15(value);
  const std::string digits(d.Digits());
  // Digits standing at places 10^-places and above; the one after them decides the rounding.
  std::string kept;  // integer of units of 10^-places, most significant first
  if (!digits.empty()) {
    const int keep = d.exponent + 1 + places;
    const int n = static_cast<int>(digits.size());
    if (keep >= n) {
      kept = digits;
      kept.append(static_cast<size_t>(keep - n), '0');
    } else if (keep >= 0) {
      kept = digits.substr(0, static_cast<size_t>(keep));
      if (digits[static_cast<size_t>(keep)] >= '5') {
        // Halves and above go away from zero: add one unit to the magnitude.
        int i = keep - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i >= 0)
          ++kept[static_cast<size_t>(i)];
        else
          kept.insert(kept.begin(), '1');
      }
    }
  }
  // Pad so there is at least one integer digit, then place the decimal mark.
  if (static_cast<int>(kept.size()) < places + 1)
    kept.insert(0, static_cast<size_t>(places + 1 - static_cast<int>(kept.size())), '0');
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (d.negative && !zero) out.push_back('-');
  const size_t intDigits = kept.size() - static_cast<size_t>(places);
  out.append(kept, 0, intDigits);
  if (places > 0) {
    out.push_back('.');
    out.append(kept, intDigits, std::string::npos);
  }
  return out;
}

double RoundDecimal(double value, int places) {
  const std::string text = RoundDecimalText(value, places);
  if (!std::isfinite(value)) return value;
  return strtod_l(text.c_str(), nullptr, CLocale());
}

bool IsStrictFloatText(std::string_view t) {
  size_t i = 0;
  const size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == n;
}

long double StrToExtended(std::string_view text) {
  if (!IsStrictFloatText(text)) ThrowNotAFloat(text);
  const std::string s(text);
  errno = 0;
  const long double v = strtold_l(s.c_str(), nullptr, CLocale());
  if (errno == ERANGE && std::isinf(v)) ThrowNotAFloat(text);
  return v;
}

double StrToFloat(std::string_view text) {
  if (!IsStrictFloatText(text)) ThrowNotAFloat(text);
  const std::string s(text);
  errno = 0;
  const double v = strtod_l(s.c_str(), nullptr, CLocale());
  if (errno == ERANGE && std::isinf(v)) ThrowNotAFloat(text);
  return v;
}

}  // namespace vantrel
