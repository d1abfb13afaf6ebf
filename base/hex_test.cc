// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/hex.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ddsvfo {
namespace {

// Checks hex formatting and single-digit parsing at their edges: zero, padding, the full 32-bit
// width, both letter cases and the first letter past F.
TEST(Hex, UpperCaseDigitsPaddedToTheWidth) {
  EXPECT_EQ(format_hex(0x0A, 2), "0A");
  EXPECT_EQ(format_hex(0xFF, 2), "FF");
  EXPECT_EQ(format_hex(0x3BC), "3BC");
  EXPECT_EQ(format_hex(0), "0");
  // Fills the formatter's eight digits completely.
  EXPECT_EQ(format_hex(0xFFFFFFFFu), "FFFFFFFF");
  EXPECT_EQ(hex_digit_value('f'), 15);
  EXPECT_EQ(hex_digit_value('A'), 10);
  EXPECT_EQ(hex_digit_value('9'), 9);
  EXPECT_EQ(hex_digit_value('g'), -1);
}

// Bytes below 0x10 need the padding, and 0xF0 shows that a low zero digit is kept.
TEST(Hex, GivesTwoUpperCaseDigitsForAByte) {
  struct Case {
    std::uint8_t value;
    const char* text;
  } const kCases[] = {{0x00, "00"}, {0x0A, "0A"}, {0x3F, "3F"}, {0xA5, "A5"}, {0xF0, "F0"}, {0xFF, "FF"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_hex(c.value, 2), c.text);
  }
}

}  // namespace
}  // namespace ddsvfo
