// SPDX-License-Identifier: GPL-3.0-or-later
// The extended real's comparison on the bits against MPFR's, on every
// machine. (The x87 itself is the reference of
// base/extended_x87_test.cc and of the golden file.)
#include "base/extended_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <cstdint>
#include <random>
#include <string>

#include "base/extended.h"
#include "testing/extended_text.h"

namespace ddsvfo {
namespace {

using u64 = std::uint64_t;

constexpr u64 kInteger = u64{1} << 63;
constexpr int kBias = 16383;

Extended make(bool negative, int exponent, u64 significand) {
  return Extended::from_bits(
      {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent & 0x7FFF))});
}

// The comparison, which never uses MPFR, against MPFR's: every kind of
// operand, against itself, its neighbours, its negation, the same value
// in another pattern.
TEST(ExtendedPaths, ComparisonGivesMpfrOrderOnEveryKindOfOperand) {
  std::mt19937_64 rng(1225);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  const auto operand = [&]() {
    const bool negative = uniform(0, 1) == 1;
    switch (uniform(0, 9)) {
      case 0: return make(negative, 0, 0);
      case 1: return make(negative, 0, rng() >> uniform(1, 63));
      case 2: return make(negative, 0, rng() | kInteger);
      case 3: return make(negative, uniform(0, 1) ? 0x7FFF : 1, kInteger);
      case 4: return make(negative, 0x7FFF, rng() | kInteger | 1);
      case 5: return Extended::from_bits({rng(), static_cast<std::uint16_t>(rng())});
      case 6: return make(negative, 0x7FFE, ~u64{0} - static_cast<u64>(uniform(0, 2)));
      default: return make(negative, kBias + uniform(-3, 3), rng() | kInteger);
    }
  };
  int mismatches = 0;
  for (int i = 0; i < 200'000; ++i) {
    const Extended a = operand();
    const ExtendedBits x = a.bits();
    Extended b;
    switch (uniform(0, 4)) {
      case 0: b = operand(); break;
      case 1: b = a; break;
      case 2: b = Extended::from_bits({x.significand + static_cast<u64>(uniform(-1, 1)), x.sign_exponent}); break;
      case 3: b = Extended::from_bits({x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ 0x8000)}); break;
      default:  // a pseudo-denormal and the normal of the same value
        b = make(a.signbit(), (x.sign_exponent & 0x7FFF) == 0 ? 1 : 0, x.significand | kInteger);
        break;
    }
    const std::partial_ordering ours = a <=> b, mpfr = extended_internal::mpfr_compare(a, b);
    if (ours != mpfr && ++mismatches <= 10) {
      ADD_FAILURE() << bits_text(a) << " <=> " << bits_text(b) << " differs from MPFR";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace ddsvfo
