// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/number_format.h"

#include <gtest/gtest.h>


namespace ddsvfo {
namespace {

// The sign counts towards the width: -7 in 3 gets one blank. A width below the length, as 3 for
// 123456, leaves the text whole.
TEST(FormatInteger, PadsOnTheLeftAndNeverCuts) {
  struct Case {
    long long value;
    int width;
    const char* expected;
  } kCases[] = {
      {0, 0, "0"},          {42, 5, "   42"},       {-7, 3, " -7"},
      {123456, 3, "123456"}, {-2147483648LL, 0, "-2147483648"}, {2147483647, 12, "  2147483647"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(format_integer(c.value, c.width), c.expected);
  }
}

// The two roundings are separate steps. For 0.0005 with 3 places, the 18 digits are 5 and zeros
// with exponent -4, so the last place kept is -4 + 3 = -1 and the first digit alone decides: 5
// rounds up to "0.001".
TEST(FormatFixed, RoundsTo18DigitsThenHalfUpAtTheLastPlace) {
  // The significand comes first, then the word with sign and exponent. Exponent 0x7FFF with only
  // the top significand bit set is infinity; 0xFFFF adds the sign, and one more significand bit
  // makes a NaN.
  const Extended inf = Extended::from_bits({0x8000000000000000u, 0x7FFF});
  const Extended minus_inf = Extended::from_bits({0x8000000000000000u, 0xFFFF});
  const Extended quiet_nan = Extended::from_bits({0xC000000000000000u, 0x7FFF});
  // Values come from text because a double literal could not hold 1.23456789012345678e4000 or keep
  // all 18 digits.
  auto d = Extended::decimal;
  struct Case {
    const char* name;
    Extended value;
    int width;
    int decimals;
    const char* expected;
  } kCases[] = {
      // What the main screen shows.
      {"idle kHz", d("0.0001"), 0, 3, "0.000"},
      {"135.7 kHz", d("135.7001"), 0, 3, "135.700"},
      {"wider than the field", d("12499.9991"), 8, 3, "12499.999"},
      {"kHz as the screen computes it", Extended(12499999) / Extended(1000) + d("0.0001"), 8, 3, "12499.999"},
      {"multiplier 1", Extended(1), 0, 2, "1.00"},
      {"multiplier 0.01", d("0.01"), 0, 2, "0.01"},
      {"0.00999... from a division", Extended(1) / Extended(100), 0, 2, "0.01"},
      {"multiplier 100", Extended(100), 0, 2, "100.00"},
      {"offset -1 MHz in kHz", Extended(-1000000), 0, 3, "-1000000.000"},
      {"clock in MHz", Extended(25000000) / Extended(1000000), 9, 6, "25.000000"},
      {"clock padded", Extended(1), 9, 6, " 1.000000"},
      // Half up at the d-th decimal, after the 18-digit rounding.
      {"tie rounds up", d("0.125"), 0, 2, "0.13"},
      {"carry into the integer", d("9.9996"), 0, 3, "10.000"},
      {"0.0005 is a tie once taken to 18 digits", d("0.0005"), 0, 3, "0.001"},
      {"half a unit with no decimals", d("0.5"), 0, 0, "1"},
      {"2.5 with no decimals", d("2.5"), 0, 0, "3"},
      {"far below half", d("0.004"), 0, 2, "0.00"},
      {"zero without decimals", Extended(0), 0, 0, "0"},
      {"zero padded", Extended(0), 6, 2, "  0.00"},
      // The sign.
      {"negative rounding to zero", d("-0.0004"), 0, 3, "-0.000"},
      {"negative zero", d("-0.0"), 0, 2, "-0.00"},
      {"negative padded", d("-2.5"), 6, 1, "  -2.5"},
      // Places past the 18 significant digits are 0.
      {"one third", Extended(1) / Extended(3), 0, 20, "0.33333333333333333300"},
      {"21-digit integer", d("123456789012345678901"), 0, 2, "123456789012345679000.00"},
      {"just below 10^36", d("9.99e35"), 0, 0, "999000000000000000000000000000000000"},
      // E-notation from 10^36.
      {"10^36", d("1e36"), 0, 2, " 1.00000000000000000E+0036"},
      {"negative large", d("-1.5e100"), 0, 3, "-1.50000000000000000E+0100"},
      {"four exponent digits", d("1.23456789012345678e4000"), 0, 0, " 1.23456789012345678E+4000"},
      {"E-form padded", d("2e40"), 28, 0, "   2.00000000000000000E+0040"},
      // Special values.
      {"NaN", quiet_nan, 0, 2, "NAN"},
      {"infinity", inf, 5, 2, "  INF"},
      {"minus infinity", minus_inf, 0, 2, "-INF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The 21-digit integer rounds to 123456789012345679 with exponent 20. With 2 places five zeros
    // follow, three before the point and two after. In E-notation the blank for a positive sign
    // belongs to the 26-character text, so a width of 28 shows three blanks.
    EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.expected);
  }
}

}  // namespace
}  // namespace ddsvfo
