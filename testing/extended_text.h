// The bits of an extended real as text, "SSSS:MMMMMMMMMMMMMMMM" (sign and
// exponent, then significand, in hex), so that a test compares exact bit
// patterns and a failure shows them.
#ifndef DDSVFO_TESTING_EXTENDED_TEXT_H_
#define DDSVFO_TESTING_EXTENDED_TEXT_H_

#include <cstdio>
#include <string>

#include "base/extended.h"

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

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_EXTENDED_TEXT_H_
