/*
 * Tests the money primitives. Rates are parsed into exact millionths, and cents are parsed from
 * decimal text and rounded on that text. TaxOf computes the client's tax of a cent amount, and
 * ExclusiveOf inverts it, giving the largest tax-exclusive cents whose amount plus tax does not
 * exceed a tax-inclusive amount, with a flag saying whether it is met exactly.
 */
#include "invoice/Money.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// An unparseable rate fails the current test but returns a default TRate, so the remaining checks
// still run.
TRate Rate(const char* text) {
  const auto rate = ParseRate(text);
  EXPECT_TRUE(rate) << text;
  return rate.value_or(TRate{});
}

TEST(Money, RatesAreExactDecimals) {
  EXPECT_EQ(Rate("0.13").millionths, 130000);
  EXPECT_EQ(Rate("0.015").millionths, 15000);
  EXPECT_EQ(Rate("0").millionths, 0);
  EXPECT_EQ(Rate(".06").millionths, 60000);
  EXPECT_EQ(Rate("0.0900000000").millionths, 90000);
  // Rejected: empty text, a percent sign, 1 and 1.5, a negative rate, a seventh decimal, an
  // exponent, a leading space and letters.
  for (const char* bad : {"", "13%", "1", "1.5", "-0.13", "0.1234567", "1E-2", " 0.13", "abc"})
    EXPECT_FALSE(ParseRate(bad)) << bad;
  // RateText drops trailing zeros, so "0.130" prints as "0.13".
  EXPECT_EQ(RateText(Rate("0.130")), "0.13");
  EXPECT_EQ(RateText(Rate("0.015")), "0.015");
  EXPECT_EQ(RateText(Rate("0")), "0");
}

TEST(Money, CentsFromTextAndCurrency) {
  EXPECT_EQ(ParseCents("12.5"), 1250);
  EXPECT_EQ(ParseCents("1.005"), 101);  // rounded on the decimal text, not the binary value
  EXPECT_EQ(ParseCents("-0.005"), -1);
  // An exponent is accepted in amounts, unlike in rates.
  EXPECT_EQ(ParseCents("1E3"), 100000);
  EXPECT_FALSE(ParseCents("12,5"));
  EXPECT_FALSE(ParseCents(""));
  // The argument is in hundredths of a cent, rounded half away from zero: 123450 is 1234.5 cents,
  // which gives 1235, and the sign is mirrored.
  EXPECT_EQ(CentsOfCurrencyUnits(123450), 1235);
  EXPECT_EQ(CentsOfCurrencyUnits(-123450), -1235);
  EXPECT_EQ(CentsText(1250), "12.50");
  EXPECT_EQ(CentsText(-1), "-0.01");
  EXPECT_EQ(CentsText(0), "0.00");
}

// The client's tax: amount × rate rounded to cents, halves away from zero.
TEST(Money, TaxOfAnAmount) {
  struct TCase {
    int64_t cents;
    const char* rate;
    int64_t tax;
  } const cases[] = {
      {10000, "0.13", 1300},  {3, "0.13", 0},    {4, "0.13", 1},
      {50, "0.01", 1},        {-50, "0.01", -1}, {150, "0.01", 2},
      {100, "0.015", 2},      {1, "0.17", 0},    {123456789012, "0.13", 16049382572},
      {-10000, "0.06", -600}, {777, "0", 0},
  };
  for (const TCase& c : cases) EXPECT_EQ(TaxOf(c.cents, Rate(c.rate)), c.tax) << c.cents;
}

// The tax-exclusive cents whose amount plus tax gives the typed amount, or the nearest below.
TEST(Money, ExclusiveOfATaxInclusiveAmount) {
  struct TCase {
    int64_t inclusive;
    const char* rate;
    int64_t exclusive;
    bool exact;
  } const cases[] = {
      {11300, "0.13", 10000, true},    {10900, "0.09", 10000, true},
      {10600, "0.06", 10000, true},    {10300, "0.03", 10000, true},
      {10150, "0.015", 10000, true},   {123400, "0.13", 109203, false},
      {123406, "0.09", 113216, false}, {123410, "0.06", 116424, false},
      {123411, "0.03", 119816, false}, {123458, "0.015", 121633, false},
      {-11300, "0.13", -10000, true},  {-123400, "0.13", -109203, false},
      {4, "0.13", 3, false},           {0, "0.13", 0, true},
      {999, "0", 999, true},
  };
  for (const TCase& c : cases) {
    const TExclusive x = ExclusiveOf(c.inclusive, Rate(c.rate));
    EXPECT_EQ(x.cents, c.exclusive) << c.inclusive << " at " << c.rate;
    EXPECT_EQ(x.exact, c.exact) << c.inclusive << " at " << c.rate;
    if (x.exact) {
      EXPECT_EQ(x.cents + TaxOf(x.cents, Rate(c.rate)), c.inclusive);
    }
  }
}

// Every typed amount gets the largest x whose amount plus tax does not exceed it.
TEST(Money, ExclusiveIsTheLargestBelow) {
  for (const char* r : {"0.13", "0.09", "0.06", "0.03", "0.015", "0.17"}) {
    const TRate rate = Rate(r);
    // An exhaustive check of every amount below 3000 cents at six rates. x must fit, x + 1 must
    // not, and exact must hold just when x fits exactly.
    for (int64_t a = 0; a < 3000; ++a) {
      const TExclusive x = ExclusiveOf(a, rate);
      ASSERT_LE(x.cents + TaxOf(x.cents, rate), a);
      ASSERT_GT(x.cents + 1 + TaxOf(x.cents + 1, rate), a);
      ASSERT_EQ(x.exact, x.cents + TaxOf(x.cents, rate) == a);
    }
  }
}

}  // namespace
}  // namespace vantrel
