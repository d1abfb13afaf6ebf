#include "console/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace ddsvfo {
namespace {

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

TEST(FormatFixed, RoundsTo18DigitsThenHalfUpAtTheLastPlace) {
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Case {
    const char* name;
    long double value;
    int width;
    int decimals;
    const char* expected;
  } kCases[] = {
      // What the main screen shows.
      {"idle kHz", 0.0001L, 0, 3, "0.000"},
      {"135.7 kHz", 135.7001L, 0, 3, "135.700"},
      {"wider than the field", 12499.9991L, 8, 3, "12499.999"},
      {"kHz as the screen computes it", 12499999 / 1000.0L + 0.0001L, 8, 3, "12499.999"},
      {"multiplier 1", 1.0L, 0, 2, "1.00"},
      {"multiplier 0.01", 0.01L, 0, 2, "0.01"},
      {"0.00999... from a division", 1.0L / 100, 0, 2, "0.01"},
      {"multiplier 100", 100.0L, 0, 2, "100.00"},
      {"offset -1 MHz in kHz", -1e6L, 0, 3, "-1000000.000"},
      {"clock in MHz", 25000000 / 1000000.0L, 9, 6, "25.000000"},
      {"clock padded", 1.0L, 9, 6, " 1.000000"},
      // Half up at the d-th decimal, after the 18-digit rounding.
      {"tie rounds up", 0.125L, 0, 2, "0.13"},
      {"carry into the integer", 9.9996L, 0, 3, "10.000"},
      {"0.0005 is a tie once taken to 18 digits", 0.0005L, 0, 3, "0.001"},
      {"half a unit with no decimals", 0.5L, 0, 0, "1"},
      {"2.5 with no decimals", 2.5L, 0, 0, "3"},
      {"far below half", 0.004L, 0, 2, "0.00"},
      {"zero without decimals", 0.0L, 0, 0, "0"},
      {"zero padded", 0.0L, 6, 2, "  0.00"},
      // The sign.
      {"negative rounding to zero", -0.0004L, 0, 3, "-0.000"},
      {"negative zero", -0.0L, 0, 2, "-0.00"},
      {"negative padded", -2.5L, 6, 1, "  -2.5"},
      // Places past the 18 significant digits are 0.
      {"one third", 1.0L / 3, 0, 20, "0.33333333333333333300"},
      {"21-digit integer", 123456789012345678901.0L, 0, 2, "123456789012345679000.00"},
      {"just below 10^36", 9.99e35L, 0, 0, "999000000000000000000000000000000000"},
      // E-notation from 10^36.
      {"10^36", 1e36L, 0, 2, " 1.00000000000000000E+0036"},
      {"negative large", -1.5e100L, 0, 3, "-1.50000000000000000E+0100"},
      {"four exponent digits", 1.23456789012345678e4000L, 0, 0, " 1.23456789012345678E+4000"},
      {"E-form padded", 2e40L, 28, 0, "   2.00000000000000000E+0040"},
      // Special values.
      {"NaN", std::numeric_limits<long double>::quiet_NaN(), 0, 2, "NAN"},
      {"infinity", inf, 5, 2, "  INF"},
      {"minus infinity", -inf, 0, 2, "-INF"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.expected);
  }
}

}  // namespace
}  // namespace ddsvfo
