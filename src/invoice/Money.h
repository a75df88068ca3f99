#pragma once
// Money in whole cents and tax rates as exact decimals, so the invoice arithmetic never meets a
// binary-float error: the tax the invoicing client computes for a tax-exclusive amount, and the
// tax-exclusive amount that gives a typed tax-inclusive one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// A rate as an exact decimal fraction: millionths (0.13 is 130000, 0.015 is 15000).
struct TRate {
  int64_t millionths = 0;

  bool operator==(const TRate&) const = default;
  bool IsZero() const { return millionths == 0; }
};

// The rate text as the sheet holds it ("0.13", "0.015", "0"); nullopt when it is not a plain
// decimal (an exponent, a sign, blanks) or has more than six decimals or is 1 or more.
std::optional<TRate> ParseRate(std::string_view text);
// "0.13", "0.015", "0".
std::string RateText(TRate rate);

// A decimal amount text with at most two decimals after rounding ("12.5", "-3", "1E3") in cents,
// halves away from zero; nullopt when the text is not a number or is too large.
std::optional<int64_t> ParseCents(std::string_view text);
// Currency units of the line table (ten-thousandths) in cents, halves away from zero.
int64_t CentsOfCurrencyUnits(int64_t units);
// Cents with exactly two decimals: "12.50", "-0.01", "0.00".
std::string CentsText(int64_t cents);

// The tax the invoicing client computes for a tax-exclusive amount: amount × rate rounded to
// cents, halves away from zero (so T(-x) = -T(x)).
int64_t TaxOf(int64_t exclusiveCents, TRate rate);

// The tax-exclusive amount x of a tax-inclusive one: the x with x + T(x) equal to `inclusive`, or,
// where no cent value gives it, the nearest one below in size (toward zero), with exact false.
struct TExclusive {
  int64_t cents = 0;
  bool exact = true;
};
TExclusive ExclusiveOf(int64_t inclusiveCents, TRate rate);

}  // namespace vantrel
