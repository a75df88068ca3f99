/*
 * Checks the conversions between numbers and decimal text. FloatToText writes a double with at
 * most 15 significant digits and switches to exponent form for large or tiny values.
 * ExtendedToText does the same for long double with 18 digits. RoundDecimalText rounds halves away
 * from zero as the decimal text reads, and StrToFloat takes only plain decimal numbers, throwing
 * EConvertError on anything else. A second group compares FloatToText with printf's %.15g over
 * chosen and random values.
 */
#include "base/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "base/Errors.h"

namespace vantrel {
namespace {

// 0.1 + 0.2 prints as 0.3 because 15 digits drop the binary tail. 123456789012345 has 15 digits
// and stays fixed, while 1e15 needs 16 and takes exponent form. 999999999999999.9 rounds up to
// 1E15. 0.00001 is still fixed but 0.0000099999 is written with an exponent, and -0.0 loses its
// sign.
TEST(FloatToText, GeneralForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {12.5, "12.5"},
      {0.13, "0.13"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {-2.0 / 3, "-0.666666666666667"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.00001, "0.00001"},
      {0.0000099999, "9.9999E-6"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {999999999999999.9, "1E15"},
      {1234567890123456, "1.23456789012346E15"},
      {-1e-300, "-1E-300"},
      {5e-324, "4.94065645841247E-324"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::infinity(), "INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToText(c.value), c.text) << c.value;
}

TEST(ExtendedToText, EighteenDigitsWithoutDoubleNoise) {
  // In long double the quotient prints as exactly 100 at 18 digits.
  EXPECT_EQ(ExtendedToText(113.0L / 1.13L), "100");
  EXPECT_EQ(ExtendedToText(11.3L / 1.13L), "10");
  EXPECT_EQ(ExtendedToText(12.5L), "12.5");
  EXPECT_EQ(ExtendedToText(-3.5L), "-3.5");
  // Two integer digits and sixteen decimals make 18 significant digits.
  EXPECT_EQ(ExtendedToText(100.0L / 3.0L), "33.3333333333333333");
  EXPECT_EQ(ExtendedToText(1e17L), "100000000000000000");  // 18 integer digits: fixed
  EXPECT_EQ(ExtendedToText(1e18L), "1E18");                // 19: exponent form
  EXPECT_EQ(ExtendedToText(0.000001L), "1E-6");
  EXPECT_EQ(ExtendedToText(0.0L), "0");
  // The double form of the same quotient carries binary noise: the reason for long double.
  EXPECT_NE(ExtendedToText(static_cast<long double>(113.0 / 1.13)), "100");
}

// The rounding follows the decimal text, not the binary value. 1.005 and 2.675 are stored slightly
// below their text, yet they still round up to 1.01 and 2.68. A result that rounds to zero carries
// no minus sign, as with -0.004, and 999999.995 carries into a new digit.
TEST(RoundDecimalText, HalvesAwayFromZeroOnDecimalText) {
  const struct {
    double value;
    int places;
    const char* text;
  } cases[] = {
      {0.005, 2, "0.01"},
      {1.005, 2, "1.01"},
      {2.675, 2, "2.68"},
      {0.004, 2, "0.00"},
      {-0.005, 2, "-0.01"},
      {-0.004, 2, "0.00"},
      {0.995, 2, "1.00"},
      {99.995, 2, "100.00"},
      {12.5, 0, "13"},
      {-12.5, 0, "-13"},
      {1.5e-7, 2, "0.00"},
      {123.456, 2, "123.46"},
      {1e20, 2, "100000000000000000000.00"},
      {0.125, 2, "0.13"},
      {7, 2, "7.00"},
      {0.1 + 0.2, 2, "0.30"},
      {0.0049999, 2, "0.00"},
      {999999.995, 2, "1000000.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundDecimalText(c.value, c.places), c.text) << c.value << " / " << c.places;
  // The rounded value comes back as a double as well.
  EXPECT_EQ(RoundDecimal(1.005, 2), 1.01);
  EXPECT_EQ(RoundDecimal(0.004, 2), 0.0);
  // Money is written with two places, and a tiny negative amount rounds to an unsigned zero.
  EXPECT_EQ(FormatMoney(-0.001), "0.00");
}

TEST(StrToFloat, AcceptsOnlyPlainDecimalNumbers) {
  EXPECT_EQ(StrToFloat("12.5"), 12.5);
  EXPECT_EQ(StrToFloat("-3"), -3);
  // A sign and a missing integer or fraction part are accepted.
  EXPECT_EQ(StrToFloat("+.5"), 0.5);
  EXPECT_EQ(StrToFloat("5."), 5);
  EXPECT_EQ(StrToFloat("1E3"), 1000);
  EXPECT_EQ(StrToFloat("1.5e-7"), 1.5e-7);
  EXPECT_EQ(StrToExtended("1.13"), 1.13L);
  // Rejected inputs include surrounding spaces, commas, currency and percent signs, hexadecimal,
  // inf and nan, and an exponent that overflows. Every message quotes the input unchanged.
  for (const char* bad : {"", " 1", "1 ", "1,5", "1,000", "abc", "1e", "e5", ".", "-", "1.2.3",
                          "12%", "￥5", "0x10", "inf", "nan", "1e999"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid floating point value");
    }
  }
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// The general form must name the same decimal as printf's rounding to 15 significant digits,
// whichever way it finds the digits.
TEST(FloatToText, SameDecimalAsPrintfRounding) {
  // A fixed seed makes the random values the same on each run.
  std::mt19937_64 rng(7);
  // Both texts are parsed back and compared as values, so differences in spelling such as E
  // against e do not matter.
  auto check = [](double v) {
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.15g", v);
    const std::string text = FloatToText(v);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::strtod(ref, nullptr)) << ref << " " << text;
  };
  // Exact halves at the sixteenth digit round to even, as printf does; subnormal numbers.
  for (const double v : {1000000000000005.0, 1000000000000015.0, 123456789012345.5,
                         -123456789012344.5, 0.1 + 0.2, 4.9406564584124654e-324,
                         2.2250738585072009e-308, -1.2345678901234567e-310, 1.7976931348623157e308})
    check(v);
  // A value exactly halfway at the sixteenth digit rounds to the even digit: ...005 goes down to
  // 1E15, while ...015 goes up to ...02.
  EXPECT_EQ(FloatToText(1000000000000005.0), "1E15");
  EXPECT_EQ(FloatToText(1000000000000015.0), "1.00000000000002E15");
  EXPECT_EQ(FloatToText(123456789012345.5), "123456789012346");
  EXPECT_EQ(FloatToText(-123456789012344.5), "-123456789012344");
  EXPECT_EQ(FloatToText(4.9406564584124654e-324), "4.94065645841247E-324");
  for (int i = 0; i < 20000; ++i) {
    // Random bits can form any double, NaN and infinities included; those and zero are filtered
    // out.
    uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v) && v != 0) check(v);
    // Decimal-looking values: an integer within ±1e9 divided by a power of ten from 10^0 to 10^11.
    check(static_cast<double>(static_cast<int64_t>(rng() % 2000000001) - 1000000000) /
          std::pow(10.0, static_cast<double>(rng() % 12)));
    // Thirds, whose digits never end.
    check(static_cast<double>(rng() % 1000) / 3.0);
  }
}

}  // namespace
}  // namespace vantrel
