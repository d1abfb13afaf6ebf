// SPDX-License-Identifier: GPL-3.0-or-later
// The bits of an extended real as text, "SSSS:MMMMMMMMMMMMMMMM" (sign and
// exponent, then significand, in hex), so that a test compares exact bit
// patterns and a failure shows them.
#ifndef DDSVFO_TESTING_EXTENDED_TEXT_H_
#define DDSVFO_TESTING_EXTENDED_TEXT_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "base/hex.h"

namespace ddsvfo {

inline std::string bits_text(Extended x) {
  const ExtendedBits b = x.bits();
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(b.sign_exponent),
                static_cast<unsigned long long>(b.significand));
  return text;
}

inline std::string bits_text(std::uint16_t sign_exponent, std::uint64_t significand) {
  return bits_text(Extended::from_bits({significand, sign_exponent}));
}

// The bits_text form back; false for anything else.
[[nodiscard]] inline bool parse_bits_text(std::string_view text, Extended& x) {
  if (text.size() != 21 || text[4] != ':') return false;
  std::uint64_t fields[2] = {0, 0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4) continue;
    const int digit = hex_digit_value(text[i]);
    if (digit < 0) return false;
    std::uint64_t& field = fields[i < 4 ? 0 : 1];
    field = (field << 4) | static_cast<std::uint64_t>(digit);
  }
  x = Extended::from_bits({fields[1], static_cast<std::uint16_t>(fields[0])});
  return true;
}

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_EXTENDED_TEXT_H_
