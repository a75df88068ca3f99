#include "invoice/Money.h"

#include <cstdlib>

#include "base/NumberText.h"

namespace vantrel {
namespace {

constexpr int64_t kMillion = 1'000'000;
// Cents beyond this (about 9.2E14 yuan) are not money any invoice carries.
constexpr int64_t kMaxCents = INT64_MAX / 100;

// a / b rounded half away from zero, b > 0.
__int128 DivideRounded(__int128 a, __int128 b) {
  const __int128 magnitude = ((a < 0 ? -a : a) * 2 + b) / (2 * b);
  return a < 0 ? -magnitude : magnitude;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<TRate> ParseRate(std::string_view text) {
  int64_t whole = 0, fraction = 0;
  size_t i = 0, wholeDigits = 0, fractionDigits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++wholeDigits) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > 0) return std::nullopt;  // 1 or more is no rate
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i, ++fractionDigits) {
      if (fractionDigits >= 6) {
        if (text[i] != '0') return std::nullopt;
        continue;  // trailing zeros beyond six decimals change nothing
      }
      fraction = fraction * 10 + (text[i] - '0');
    }
  }
  if (i != text.size() || wholeDigits + fractionDigits == 0) return std::nullopt;
  for (size_t d = std::min<size_t>(fractionDigits, 6); d < 6; ++d) fraction *= 10;
  return TRate{fraction};
}

std::string RateText(TRate rate) {
  if (rate.millionths == 0) return "0";
  std::string digits = std::to_string(rate.millionths);
  digits.insert(0, 6 - digits.size(), '0');
  while (digits.back() == '0') digits.pop_back();
  return "0." + digits;
}

std::optional<int64_t> ParseCents(std::string_view text) {
  if (!IsStrictFloatText(text)) return std::nullopt;
  // The 15-digit decimal text rounded to two places on the text, as the import rounds amounts.
  const double value = StrToFloat(text);
  if (!(value < 9e13 && value > -9e13)) return std::nullopt;
  const std::string rounded = RoundDecimalText(value, 2);
  int64_t cents = 0;
  bool negative = false;
  for (char c : rounded) {
    if (c == '-')
      negative = true;
    else if (IsDigit(c))
      cents = cents * 10 + (c - '0');
  }
  return negative ? -cents : cents;
}

int64_t CentsOfCurrencyUnits(int64_t units) {
  return static_cast<int64_t>(DivideRounded(units, 100));
}

std::string CentsText(int64_t cents) {
  const bool negative = cents < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : cents;
  std::string digits = std::to_string(magnitude / 100);
  const unsigned rest = static_cast<unsigned>(magnitude % 100);
  digits += '.';
  digits += static_cast<char>('0' + rest / 10);
  digits += static_cast<char>('0' + rest % 10);
  return negative ? "-" + digits : digits;
}

int64_t TaxOf(int64_t exclusiveCents, TRate rate) {
  return static_cast<int64_t>(
      DivideRounded(static_cast<__int128>(exclusiveCents) * rate.millionths, kMillion));
}

TExclusive ExclusiveOf(int64_t inclusiveCents, TRate rate) {
  if (inclusiveCents < 0) {
    const TExclusive positive = ExclusiveOf(-inclusiveCents, rate);
    return {-positive.cents, positive.exact};
  }
  if (inclusiveCents > kMaxCents) return {inclusiveCents, false};
  // x + T(x) grows with x by one or more cents a step, so the answer lies next to
  // inclusive / (1 + rate); walk from just below it.
  const auto inclusive = static_cast<__int128>(inclusiveCents);
  int64_t x = static_cast<int64_t>(inclusive * kMillion / (kMillion + rate.millionths)) - 2;
  if (x < 0) x = 0;
  while (x + 1 + TaxOf(x + 1, rate) <= inclusiveCents) ++x;
  return {x, x + TaxOf(x, rate) == inclusiveCents};
}

}  // namespace vantrel
