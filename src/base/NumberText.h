#pragma once
// Numbers as text and text as numbers, the way every part of Vantrel shows and reads them.
//
// General float form: at most 15 significant digits (rounded as printf rounds the binary value),
// trailing zeros dropped, "." as decimal mark, fixed notation for 1E-5 <= |x| < 1E15 (judged
// after rounding), otherwise mantissa, "E" and an exponent that carries "-" only when negative
// (1E20, 1.5E-7). Zero, also -0, is "0".

#include <limits>
#include <string>
#include <string_view>

namespace vantrel {

// The invoice file's amount and price texts (18 significant digits) and the import's running totals
// are computed in x87 extended precision; a narrower long double would change the invoice file
// without a word. The build refuses such a platform (see also the check in the top CMakeLists.txt).
static_assert(std::numeric_limits<long double>::digits == 64,
              "Vantrel needs an 80-bit extended long double (64-bit mantissa): the invoice "
              "amounts would be computed differently on this platform");

// The general float text of a double (15 significant digits).
std::string FloatToText(double value);
void AppendFloatText(double value, std::string& out);

// The general float text of an extended-precision value with 18 significant digits; fixed notation
// unless |value| < 1E-5 or it has more than 18 integer digits. 113 / 1.13 gives "100".
std::string ExtendedToText(long double value);

// The 15-digit general text of value rounded to `places` decimals, halves away from zero, written
// with exactly `places` decimals and a leading "0" (0.005 -> "0.01", -0.004 -> "0.00"). Rounding
// works on the decimal text, never on the binary value, so 1.005 gives "1.01" and 2.675 "2.68".
std::string RoundDecimalText(double value, int places);

// RoundDecimalText parsed back into a double.
double RoundDecimal(double value, int places);

// Money in the "0.00" format: RoundDecimalText(value, 2).
inline std::string FormatMoney(double value) {
  return RoundDecimalText(value, 2);
}

// Strict number parsing: optional sign, digits with "." as decimal mark (at least one digit),
// optional exponent "e"/"E" with optional sign. No blanks, no grouping, no other characters; empty
// text fails too. Failures throw EConvertError("'TEXT' is not a valid floating point value").
double StrToFloat(std::string_view text);
long double StrToExtended(std::string_view text);

// The same check without throwing.
bool IsStrictFloatText(std::string_view text);

}  // namespace vantrel
