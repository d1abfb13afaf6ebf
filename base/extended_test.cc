// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "testing/extended_text.h"

namespace ddsvfo {
namespace {

// Checks the 80-bit Extended type against results written as bit patterns, from decoding bytes
// through arithmetic, comparison and conversion to words, integers and decimal digits. Operands
// are built from raw sign, exponent and significand or parsed from decimal text, and the constants
// below supply the special encodings that several tests share. Results are largely compared as
// bits_text strings, since == can't tell -0 from +0 and never holds for a NaN. The tests keep no
// state between them, so they can run in any order.
constexpr std::uint64_t kInteger = 0x8000000000000000u;  // the integer bit alone

// Takes the sign and exponent first, in the order bits_text prints them, while from_bits wants the
// significand first. The top bit of sign_exponent is the sign: 0x3FFF is the exponent of 1.0 and
// 0xBFFF that of -1.0.
Extended bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::from_bits({significand, sign_exponent});
}

const Extended kOne = bits(0x3FFF, kInteger);
const Extended kPlusInfinity = bits(0x7FFF, kInteger);
const Extended kMinusInfinity = bits(0xFFFF, kInteger);
const Extended kDefaultNan = bits(0xFFFF, 0xC000000000000000u);
const Extended kQuietNan = bits(0x7FFF, 0xC000000000000005u);
// Bit 62 is clear and the fraction isn't zero, which makes the NaN signalling. Quieting sets that
// bit, so 0x8000000000000009 comes back as 0xC000000000000009 and the low 9 shows which operand it
// was.
const Extended kSignallingNan = bits(0x7FFF, 0x8000000000000009u);
// The exponent field isn't zero but the integer bit is clear. The x87 rejects such a pattern as an
// operand, though its digits would read as 0.5.
const Extended kUnnormal = bits(0x3FFF, 0x4000000000000000u);
const Extended kPseudoDenormal = bits(0x0000, kInteger);  // the value of 2^-16382
const Extended kSmallestNormal = bits(0x0001, kInteger);
const Extended kSmallestDenormal = bits(0x0000, 1);
// Highest finite exponent and a full significand, so doubling it must overflow to infinity.
const Extended kLargest = bits(0x7FFE, ~std::uint64_t{0});

// The ten bytes are little-endian: eight of significand, then two of sign and exponent. The clock
// has exponent 0x4017 - 0x3FFF = 24, and 0xBEBC2000 shifted right by 31 - 24 = 7 is 25,000,000.
TEST(Extended, KnownValuesDecode) {
  const std::uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  const std::uint8_t clock[10] = {0, 0, 0, 0, 0, 0x20, 0xBC, 0xBE, 0x17, 0x40};
  EXPECT_EQ(Extended::from_bytes(one), Extended(1));
  EXPECT_EQ(Extended::from_bytes(clock), Extended(25'000'000));
}

TEST(Extended, BytesRoundTripUnchanged) {
  // An unnormal on purpose: loading and storing must neither normalize it nor turn it into a NaN.
  const std::uint8_t unnormal[10] = {0x12, 0x34, 0, 0, 0, 0, 0, 0x40, 0x00, 0x40};
  std::uint8_t out[10] = {};
  Extended::from_bytes(unnormal).to_bytes(out);
  EXPECT_EQ(std::string(out, out + 10), std::string(unnormal, unnormal + 10));
  EXPECT_EQ(bits_text(Extended::from_bytes(unnormal)), "4000:4000000000003412");
}

// A nonzero exponent field needs the integer bit set; without it the pattern is neither finite nor
// infinite, whatever the fraction holds. A zero exponent field is finite with the bit set or
// clear.
TEST(Extended, FiniteClassification) {
  struct Case {
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    bool finite;
    bool infinity;
  } cases[] = {
      {0, 0, true, false},                            // +0
      {1, 0x8000, true, false},                       // negative denormal
      {0x8000000000000000u, 0, true, false},          // pseudo-denormal: the x87 takes it
      {0x8000000000000000u, 0x3FFF, true, false},     // 1.0
      {0x4000000000000000u, 0x3FFF, false, false},    // unnormal
      {0, 0x3FFF, false, false},                      // unnormal zero
      {0x8000000000000000u, 0x7FFF, false, true},     // infinity
      {0x8000000000000000u, 0xFFFF, false, true},     // -infinity
      {0xC000000000000000u, 0x7FFF, false, false},    // NaN
      {0, 0x7FFF, false, false},                      // pseudo-infinity
      {0x4000000000000000u, 0x7FFF, false, false},    // pseudo-NaN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.sign_exponent << ":" << c.significand);
    const Extended x = Extended::from_bits({c.significand, c.sign_exponent});
    EXPECT_EQ(x.is_finite(), c.finite);
    EXPECT_EQ(x.is_infinity(), c.infinity);
    // The three classes split the patterns without overlap, so unnormals, pseudo-infinities and
    // pseudo-NaNs must all answer as NaN.
    EXPECT_EQ(x.is_nan(), !c.finite && !c.infinity);
  }
}

// A 64-bit significand holds any int32 without rounding. INT32_MIN is the edge case, as its
// magnitude 2^31 doesn't fit a positive int32: the exponent is 0x3FFF + 31 = 0x401E, and the sign
// bit makes it 0xC01E.
TEST(Extended, IntegersConvertExactly) {
  struct Case {
    std::int32_t value;
    const char* bits;
  } cases[] = {
      {0, "0000:0000000000000000"},           {1, "3FFF:8000000000000000"},
      {-1, "BFFF:8000000000000000"},          {25'000'000, "4017:BEBC200000000000"},
      {INT32_MAX, "401D:FFFFFFFE00000000"},   {INT32_MIN, "C01E:8000000000000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits_text(Extended(c.value)), c.bits) << c.value;
  }
}

// Expected results by hand: 2^-64 is half a unit in the last place of 1.
TEST(Extended, ArithmeticRoundsToNearestEvenWithDenormalsAndX87Nans) {
  // Neighbours of 1 lie 2^-63 above but 2^-64 below, where the exponent is one less. That's why
  // the tie when subtracting from 1 is 2^-65 and not 2^-64.
  const Extended half_ulp_of_one = bits(0x3FFF - 64, kInteger);
  const Extended one_and_ulp = bits(0x3FFF, kInteger | 1);
  struct Case {
    const char* what;
    Extended result;
    const char* bits;
  } cases[] = {
      {"1 + 2^-64 is a tie: to even, 1", kOne + half_ulp_of_one, "3FFF:8000000000000000"},
      {"(1 + 2^-63) + 2^-64 is a tie: to even, up", one_and_ulp + half_ulp_of_one,
       "3FFF:8000000000000002"},
      {"1 + 1.5 x 2^-64 rounds up", kOne + bits(0x3FFF - 64, 0xC000000000000000u),
       "3FFF:8000000000000001"},
      {"1 - 2^-65 is a tie: to even, 1", kOne - bits(0x3FFF - 65, kInteger),
       "3FFF:8000000000000000"},
      {"1 / 3", Extended(1) / Extended(3), "3FFD:AAAAAAAAAAAAAAAB"},
      {"2^32 / 25e6", bits(0x401F, kInteger) / Extended(25'000'000), "4006:ABCC77118461CEFD"},
      {"3 x 7", Extended(3) * Extended(7), "4003:A800000000000000"},
      {"1 - 1 is +0", kOne - kOne, "0000:0000000000000000"},
      {"-0 + -0 is -0", bits(0x8000, 0) + bits(0x8000, 0), "8000:0000000000000000"},
      {"half the smallest denormal is a tie: 0", kSmallestDenormal / Extended(2),
       "0000:0000000000000000"},
      {"1.5 smallest denormals is a tie: 2", Extended(3) * kSmallestDenormal / Extended(2),
       "0000:0000000000000002"},
      {"smallest normal - smallest denormal", kSmallestNormal - kSmallestDenormal,
       "0000:7FFFFFFFFFFFFFFF"},
      {"a pseudo-denormal counts as 2^-16382", kPseudoDenormal + bits(0, 0),
       "0001:8000000000000000"},
      {"overflow gives infinity", kLargest * Extended(2), "7FFF:8000000000000000"},
      {"1 / 0", kOne / Extended(0), "7FFF:8000000000000000"},
      {"-1 / 0", Extended(-1) / Extended(0), "FFFF:8000000000000000"},
      {"infinity - infinity", kPlusInfinity - kPlusInfinity, "FFFF:C000000000000000"},
      {"0 x infinity", Extended(0) * kMinusInfinity, "FFFF:C000000000000000"},
      {"0 / 0", Extended(0) / Extended(0), "FFFF:C000000000000000"},
      {"a quiet NaN propagates", kOne + kQuietNan, "7FFF:C000000000000005"},
      {"a signalling NaN is made quiet", kSignallingNan * kOne, "7FFF:C000000000000009"},
      {"of a signalling and a quiet NaN the quiet", kSignallingNan - kQuietNan,
       "7FFF:C000000000000005"},
      {"of two quiet NaNs the larger significand", kQuietNan / bits(0xFFFF, 0xC000000000000007u),
       "FFFF:C000000000000007"},
      {"of two alike but the sign, the positive", bits(0xFFFF, 0xC000000000000005u) + kQuietNan,
       "7FFF:C000000000000005"},
      {"an unnormal is invalid", kUnnormal + kOne, "FFFF:C000000000000000"},
      {"an unnormal wins over a NaN", kQuietNan * kUnnormal, "FFFF:C000000000000000"},
  };
  // Compares patterns, because == would accept +0 where -0 is due and would fail on a correct NaN.
  // The NaN rows rely on this: when a signalling and a quiet NaN meet, the quiet one's 5 must
  // survive although the other's 9 is larger.
  for (const Case& c : cases) {
    EXPECT_EQ(bits_text(c.result), c.bits) << c.what;
  }
}

TEST(Extended, ComparesByValueAsTheX87) {
  EXPECT_TRUE(bits(0x8000, 0) == Extended(0));
  EXPECT_TRUE(kPseudoDenormal == kSmallestNormal);
  EXPECT_TRUE(Extended(1) < Extended(2));
  EXPECT_TRUE(kMinusInfinity < kSmallestDenormal);
  EXPECT_TRUE(Extended(-1) <= Extended(-1));
  EXPECT_TRUE(kLargest > Extended(INT32_MAX));
  // A NaN or unnormal is unordered even against itself, so >= can't be written as the negation of
  // <: both must be false here.
  for (const Extended& unordered : {kQuietNan, kSignallingNan, kUnnormal}) {
    EXPECT_FALSE(unordered == unordered);
    EXPECT_TRUE(unordered != unordered);
    EXPECT_FALSE(unordered < kOne);
    EXPECT_FALSE(unordered >= kOne);
  }
}

// Differs from == in both directions: a NaN matches itself here, while the two zeros, and two
// encodings of 2^-16382, don't match.
TEST(Extended, SameBitsComparesThePatternNotTheValue) {
  EXPECT_TRUE(same_bits(kOne, Extended(1)));
  EXPECT_TRUE(same_bits(kQuietNan, kQuietNan));
  EXPECT_FALSE(same_bits(bits(0x8000, 0), Extended(0)));    // -0 and +0
  EXPECT_FALSE(same_bits(kPseudoDenormal, kSmallestNormal));  // equal values
  EXPECT_FALSE(same_bits(kQuietNan, bits(0x7FFF, 0xC000000000000006u)));
}

// The value is rounded to an integer first and only then reduced modulo 2^32. So 4294967295.5 ties
// up to 2^32 and gives 0, and -17179852004.13 becomes -17179852004, which plus 4 x 2^32 is 17180.
// Infinities, NaNs and unnormals give 0.
TEST(Extended, RoundsToAWordTiesToEvenModulo2To32) {
  auto d = Extended::decimal;
  struct Case {
    Extended value;
    std::uint32_t word;
  } cases[] = {
      {d("2.5"), 2},
      {d("3.5"), 4},
      {d("-2.5"), static_cast<std::uint32_t>(-2)},
      {d("0.5"), 0},
      {d("-0.5"), 0},
      {d("0.5000000000000000001"), 1},
      {d("2147483647.5"), 0x80000000u},
      {d("4294967295.5"), 0},  // ties to 2^32
      {d("4294967299"), 3},
      {d("-4294967299"), static_cast<std::uint32_t>(-3)},
      {d("-17179852004.13"), static_cast<std::uint32_t>(-17179852004LL + 4 * 4294967296LL)},
      {bits(0x403E, 0x8000000300000001u), 0x00000001u},  // 2^63 + 3 x 2^32 + 1
      {bits(0x4040, 0x8000000000000001u), 0x00000004u},  // 2^65 + 4
      {bits(0x405E, kInteger | 1), 0},                     // a multiple of 2^32
      {kLargest, 0},
      {kSmallestDenormal, 0},
      {kPseudoDenormal, 0},
      {kPlusInfinity, 0},
      {kQuietNan, 0},
      {kUnnormal, 0},
  };
  // The large rows test which significand bits reach the word. At exponent 0x403E the lowest bit
  // weighs 1, at 0x4040 it weighs 4, and at 0x405E it weighs 2^32, so from there on the low word
  // is 0.
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(round_to_word(c.value)), c.word) << bits_text(c.value);
  }
}

// Unlike round_to_word, this doesn't wrap: values out of range, infinities included, stop at the
// nearer int32 end, while NaNs and unnormals give 0. The fraction goes first, so 2147483647.5 is
// still in range and -2147483648.9 is exactly INT32_MIN.
TEST(Extended, TruncatesTowardZeroHeldAtTheInt32Ends) {
  auto d = Extended::decimal;
  struct Case {
    Extended value;
    std::int32_t result;
  } cases[] = {
      {d("2.9"), 2},
      {d("-2.9"), -2},
      {d("-0.9"), 0},
      {d("2147483646.9"), 2147483646},
      {d("2147483647.5"), INT32_MAX},
      {d("2147483648"), INT32_MAX},
      {d("-2147483647.9"), -2147483647},
      {d("-2147483648.9"), INT32_MIN},
      {d("1e4000"), INT32_MAX},
      {d("-1e4000"), INT32_MIN},
      {kPlusInfinity, INT32_MAX},
      {kMinusInfinity, INT32_MIN},
      {kQuietNan, 0},
      {kUnnormal, 0},
      {kPseudoDenormal, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncate_to_int32(c.value), c.result) << bits_text(c.value);
  }
}

// The first two texts differ only in their last digit, yet round differently, so a parser may not
// drop digits far beyond the type's precision. Above 2^64 the spacing is 2, which makes 2^64 + 1
// and 2^64 + 3 ties. Text too small for a denormal succeeds as a zero that keeps its sign, and
// "-." is accepted as -0.
TEST(Extended, ParsesToTheNearestTiesToEven) {
  struct Case {
    const char* text;
    const char* bits;
  } cases[] = {
      // 1 + 2^-64 exactly, halfway between 1 and the next number up.
      {"1.0000000000000000000542101086242752217003726400434970855712890625",
       "3FFF:8000000000000000"},
      {"1.0000000000000000000542101086242752217003726400434970855712890626",
       "3FFF:8000000000000001"},
      {"18446744073709551617", "403F:8000000000000000"},  // 2^64 + 1, tie to even: down
      {"18446744073709551619", "403F:8000000000000002"},  // 2^64 + 3, tie to even: up
      {"2e-4951", "0000:0000000000000001"},  // above half the smallest denormal
      {"1.8e-4951", "0000:0000000000000000"},
      {"-1.8e-4951", "8000:0000000000000000"},
      {"3.3621031431120935062e-4932", "0001:8000000000000000"},  // the smallest normal
      {"1.18973149535723176502e4932", "7FFE:FFFFFFFFFFFFFFFF"},  // the largest
      {"-.", "8000:0000000000000000"},
  };
  for (const Case& c : cases) {
    Extended value;
    ASSERT_TRUE(parse_extended(c.text, value)) << c.text;
    EXPECT_EQ(bits_text(value), c.bits) << c.text;
  }
  // Starts at 1 so that the zero read below proves the failed parse wrote it. That read must come
  // before the next parse, which gets the same variable.
  Extended value(1);
  EXPECT_FALSE(parse_extended("1.18973149535723177e4932", value));  // rounds past the largest
  EXPECT_EQ(bits_text(value), "0000:0000000000000000");
  EXPECT_FALSE(parse_extended(" 1", value));  // the console skips the blanks, not the type
}

TEST(Extended, EighteenDigitsTiesToEven) {
  struct Case {
    Extended value;
    const char* digits;
    int exponent;
  } cases[] = {
      {Extended(0), "000000000000000000", 0},
      {bits(0x8000, 0), "000000000000000000", 0},
      {Extended(1), "100000000000000000", 0},
      {Extended(-25'000'000), "250000000000000000", 7},
      {Extended(1) / Extended(3), "333333333333333333", -1},
      {Extended::decimal("1000000000000000005"), "100000000000000000", 18},  // exact tie
      {Extended::decimal("1000000000000000015"), "100000000000000002", 18},  // exact tie
      {Extended::decimal("999999999999999999.5"), "100000000000000000", 18},
      {kLargest, "118973149535723177", 4932},
      {kSmallestDenormal, "364519953188247460", -4951},
      // The value the x87 computes with: 2^-16382 and 1.5 x 2^-16382.
      {kPseudoDenormal, "336210314311209351", -4932},
      {bits(0x0000, 0xC000000000000000u), "504315471466814026", -4932},
  };
  for (const Case& c : cases) {
    const ExtendedDecimal d = to_decimal(c.value);
    // The explicit length means the comparison doesn't depend on a terminator after the digits.
    EXPECT_EQ(std::string(d.digits, kDecimalDigits), c.digits) << bits_text(c.value);
    EXPECT_EQ(d.exponent, c.exponent) << bits_text(c.value);
  }
}

}  // namespace
}  // namespace ddsvfo
