#include "console/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ddsvfo {
namespace {

TEST(ParseReal, AcceptsTheSyntaxAndGivesTheNearestExtended) {
  struct Case {
    const char* text;
    bool ok;
    long double value;  // the compiler's own conversion of the literal
  } kCases[] = {
      {".", true, 0.0L},
      {"1e2", true, 100.0L},
      {"  2", true, 2.0L},
      {"+.5", true, 0.5L},
      {"5.", true, 5.0L},
      {"-1000000", true, -1e6L},
      {"0.1", true, 0.1L},
      {"12499.999", true, 12499.999L},
      {"1.5E-3", true, 1.5e-3L},
      {"2e+3", true, 2000.0L},
      {"1e4932", true, 1e4932L},  // below the largest, 1.18973...e4932
      {"0e4998", true, 0.0L},
      {"1e-4998", true, 0.0L},  // underflow is silent
      {"1e-4940", true, 1e-4940L},  // a subnormal
      {"1e4999", false, 0},     // exponent out of bounds
      {"1e-4999", false, 0},
      {"1e0004999", false, 0},
      {"1.2e4932", false, 0},  // overflow
      {"1e4933", false, 0},
      {"1e4998", false, 0},
      {"2 ", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"-", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1x", false, 0},
      {"1,5", false, 0},
      {"--1", false, 0},
      {"\t1", false, 0},
      {"inf", false, 0},
      {"nan", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    long double value = 7;
    EXPECT_EQ(parse_real(c.text, value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ParseReal, KeepsTheSignOfZero) {
  long double value = 7;
  ASSERT_TRUE(parse_real("-.", value));
  EXPECT_TRUE(std::signbit(value));
  ASSERT_TRUE(parse_real(" -0.0", value));
  EXPECT_TRUE(std::signbit(value));
}

TEST(ParseInteger, AcceptsDecimalWithin32BitsAndHexKeepingTheLow32) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } kCases[] = {
      {"0", true, 0},
      {"  12", true, 12},
      {"+7", true, 7},
      {"-0", true, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"$3F", true, 63},
      {"$ff", true, 255},
      {"$1FF", true, 511},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, -2147483647 - 1},
      {"-$80000000", true, -2147483647 - 1},
      {"$123456789", true, 0x23456789},
      {"-$10", true, -16},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"2 ", false, 0},
      {"1e2", false, 0},
      {"1.0", false, 0},
      {"$G", false, 0},
      {"$-1", false, 0},
      {"- 5", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::int32_t value = 7;
    EXPECT_EQ(parse_integer(c.text, value), c.ok);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace ddsvfo
