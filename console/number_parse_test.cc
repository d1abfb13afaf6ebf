// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/number_parse.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "testing/extended_text.h"

namespace ddsvfo {
namespace {

// Runs tables of texts through the three number parsers and checks both the returned flag and the
// stored output, so a refused text must give false and also store zero. Reals are compared as bit
// patterns, which makes the last significand bit count. The kilohertz table has no bit patterns of
// its own: it takes what parse_real makes of the plain entry as the expected value, so its results
// mean something only while the first table passes.
TEST(ParseReal, AcceptsTheSyntaxAndGivesTheNearestExtended) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t sign_exponent;  // the bits of the nearest extended, as the
    std::uint64_t significand;    // x87 compiler converts the literal
  } kCases[] = {
      {".", true, 0, 0},
      {"1e2", true, 0x4005, 0xC800000000000000u},  // 100
      {"  2", true, 0x4000, 0x8000000000000000u},
      {"+.5", true, 0x3FFE, 0x8000000000000000u},
      {"5.", true, 0x4001, 0xA000000000000000u},
      {"-1000000", true, 0xC012, 0xF424000000000000u},
      {"0.1", true, 0x3FFB, 0xCCCCCCCCCCCCCCCDu},
      {"12499.999", true, 0x400C, 0xC34FFEF9DB22D0E5u},
      {"1.5E-3", true, 0x3FF5, 0xC49BA5E353F7CED9u},
      {"2e+3", true, 0x4009, 0xFA00000000000000u},
      {"1e4932", true, 0x7FFE, 0xD72CB2A95C7EF6CDu},  // below the largest, 1.18973...e4932
      {"0e4998", true, 0, 0},
      {"1e-4998", true, 0, 0},  // underflow is silent
      {"1e-4940", true, 0x0000, 0x0000000663278E62u},  // a denormal
      {"1e4999", false, 0, 0},     // exponent out of bounds
      {"1e-4999", false, 0, 0},
      {"1e0004999", false, 0, 0},
      {"1.2e4932", false, 0, 0},  // overflow
      {"1e4933", false, 0, 0},
      {"1e4998", false, 0, 0},
      {"2 ", false, 0, 0},
      {"", false, 0, 0},
      {" ", false, 0, 0},
      {"-", false, 0, 0},
      {"e5", false, 0, 0},
      {"1e", false, 0, 0},
      {"1e+", false, 0, 0},
      {"1x", false, 0, 0},
      {"1,5", false, 0, 0},
      {"--1", false, 0, 0},
      {"\t1", false, 0, 0},
      {"inf", false, 0, 0},
      {"nan", false, 0, 0},
      {"0x10", false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // No row expects 7, so a parser that returned without storing anything would fail here, on
    // refused texts too.
    Extended value(7);
    EXPECT_EQ(parse_real(c.text, value), c.ok);
    // For "1e2" the exponent field 0x4005 less the bias 16383 is 6 and the significand 0xC8... is
    // 1.5625, which gives 1.5625 * 64 = 100.
    EXPECT_EQ(bits_text(value), bits_text(c.sign_exponent, c.significand));
  }
}

TEST(ParseReal, KeepsTheSignOfZero) {
  Extended value(7);
  ASSERT_TRUE(parse_real("-.", value));
  // -0 compares equal to +0, so only the sign bit can tell them apart.
  EXPECT_TRUE(value.signbit());
  ASSERT_TRUE(parse_real(" -0.0", value));
  EXPECT_TRUE(value.signbit());
}

// M moves the decimal point three places right and Hz three places left, while k leaves it. The
// result must match the plain entry bit for bit, which rounding 0.1 first and scaling it
// afterwards need not achieve.
TEST(ParseKilohertz, ReadsAUnitAsThePlainKilohertzNumber) {
  struct Case {
    const char* text;
    const char* plain;  // the same entry in kHz; nullptr: it fails
  } kCases[] = {
      {"7074", "7074"},
      {"7.074M", "7074"},
      {"7.074 MHz", "7074"},
      {"7.074mhz", "7074"},
      {"7074k", "7074"},
      {"7074 KHZ", "7074"},
      {"7074kHz", "7074"},
      {"7074000Hz", "7074"},
      {"7074000 hz", "7074"},
      {"  7074001HZ", "7074.001"},
      {"0.1M", "100"},      // 0.1 alone is inexact; moved, the point gives 100
      {"12499.999k", "12499.999"},
      {"1Hz", "0.001"},
      {".5hz", "0.0005"},
      {"5.M", "5000"},
      {".M", "0"},
      {"-7.074M", "-7074"},
      {"1.5e-3M", "1.5"},
      {"1e3 Hz", "1"},
      {"7.074", "7.074"},
      {"7.074 ", nullptr},  // a trailing blank fails, with a unit or without
      {"7.074M ", nullptr},
      {"7.074  M", nullptr},  // one blank at most
      {"M", nullptr},
      {" k", nullptr},
      {"1e M", nullptr},
      {"1e-M", nullptr},
      {"-M", nullptr},
      {"7074 G", nullptr},
      {"7074kk", nullptr},
      {"7074 hz k", nullptr},
      {"7,074M", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    Extended value(7);
    // Stays default-constructed for a refused text, whose output has to match it.
    Extended plain;
    EXPECT_EQ(parse_kilohertz(c.text, value), c.plain != nullptr);
    if (c.plain != nullptr) {
      // An assertion, since comparing with a plain entry that did not parse would prove nothing.
      ASSERT_TRUE(parse_real(c.plain, plain));
    }
    EXPECT_EQ(bits_text(value), bits_text(plain));
  }
}

// Decimal entries must fit a signed 32-bit integer, while hex ones lose their higher digits:
// $123456789 keeps 0x23456789. The sign applies to the kept bits, so -$80000000 wraps back to the
// lowest integer.
TEST(ParseInteger, AcceptsDecimalWithin32BitsAndHexKeepingTheLow32) {
  struct Case {
    const char* text;
    bool ok;
    // The lowest value is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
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
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {" 0xFF", true, 255},
      {"0x1FF", true, 511},
      {"0xFFFFFFFF", true, -1},
      {"-0x10", true, -16},
      {"0x0", true, 0},
      {"00", true, 0},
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
      {"0x", false, 0},
      {"0x ", false, 0},
      {"0xG", false, 0},
      {"00x1", false, 0},
      {"0$1", false, 0},
      {"$0x1", false, 0},
      {"x1F", false, 0},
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
