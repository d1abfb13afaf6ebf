// SPDX-License-Identifier: GPL-3.0-or-later
// The extended real's integer paths against its MPFR path, on every
// machine: the same bits for every case the integer path takes, and the
// cases it must leave to MPFR left. (The x87 itself is the reference of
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

using extended_internal::fast_add;
using extended_internal::fast_divide;
using extended_internal::fast_multiply;
using extended_internal::fast_subtract;
using u64 = std::uint64_t;

// Sends operand pairs down three routes, the fast_ functions, the mpfr_ functions and the public
// operators, and compares the resulting bit patterns. A table fixes chosen edge cases together
// with the path each must take; a seeded generator then supplies pairs for each operation, the
// second operand mostly shaped by the first. Op names the operation, and fast(), through_mpfr()
// and with_operator() turn it into a call, so the tests need no code of their own per operation.
// The last test does the same for the ordering, with operands of its own.
constexpr u64 kInteger = u64{1} << 63;
// The exponent field of 1.0. A normal value is significand / 2^63 x 2^(field - kBias), so field
// 3FFF with significand C000000000000000 is 1.5.
constexpr int kBias = 16383;

// Takes the biased exponent and the significand as they are, so it also builds zeros, denormals
// and invalid patterns. The mask keeps an exponent out of the sign bit: make(true, kBias,
// kInteger) is BFFF:8000000000000000, or -1.
Extended make(bool negative, int exponent, u64 significand) {
  return Extended::from_bits(
      {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent & 0x7FFF))});
}

int exponent_of(Extended x) { return x.bits().sign_exponent & 0x7FFF; }

// The enumerator's number goes into the seed of the random test, so reordering these changes the
// operands each operation gets.
enum class Op { kAdd, kSub, kMul, kDiv };

// Also the suffix of the parameterized tests' names, where GoogleTest accepts only letters, digits
// and underscores.
const char* name(Op op) {
  switch (op) {
    case Op::kAdd: return "add";
    case Op::kSub: return "sub";
    case Op::kMul: return "mul";
    case Op::kDiv: return "div";
  }
  return "?";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Op.
void PrintTo(Op op, std::ostream* out) { *out << name(op); }

// False means the integer path declined and `result` was not written; read it only after true.
bool fast(Op op, Extended a, Extended b, Extended& result) {
  switch (op) {
    case Op::kAdd: return fast_add(a, b, result);
    case Op::kSub: return fast_subtract(a, b, result);
    case Op::kMul: return fast_multiply(a, b, result);
    case Op::kDiv: return fast_divide(a, b, result);
  }
  return false;
}

// The reference: this route takes every operand, so there is an expected value even where fast()
// declines.
Extended through_mpfr(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::kAdd: return extended_internal::mpfr_add(a, b);
    case Op::kSub: return extended_internal::mpfr_subtract(a, b);
    case Op::kMul: return extended_internal::mpfr_multiply(a, b);
    case Op::kDiv: return extended_internal::mpfr_divide(a, b);
  }
  return Extended();
}

// The operators choose their path themselves, so this route also checks that choice.
Extended with_operator(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::kAdd: return a + b;
    case Op::kSub: return a - b;
    case Op::kMul: return a * b;
    case Op::kDiv: return a / b;
  }
  return Extended();
}

TEST(ExtendedPaths, EdgeCasesGiveTheirBitsByTheExpectedPath) {
  // The texts are sign and exponent in hex, then the significand: C005:9000000000000000 has
  // exponent 4005 - 3FFF = 6 and significand 1.125, so it is -72. An example of the rounding: just
  // below 1 the spacing is 2^-64, so 1 - 2^-65 lies midway between 3FFE:FFFFFFFFFFFFFFFF, which is
  // odd, and 3FFF:8000000000000000, which is even and wins.
  struct Case {
    const char* what;
    Op op;
    const char* a;
    const char* b;
    bool fast;  // the integer path takes it
    // Holds for MPFR and the operator in every row, and for the integer path in the rows it takes.
    const char* result;
  } cases[] = {
      // Rounding of a sum: the half, above it, ties to even.
      {"1 + 2^-64: a tie, to even", Op::kAdd, "3FFF:8000000000000000", "3FBF:8000000000000000",
       true, "3FFF:8000000000000000"},
      {"(1 + 2^-63) + 2^-64: a tie, up to even", Op::kAdd, "3FFF:8000000000000001",
       "3FBF:8000000000000000", true, "3FFF:8000000000000002"},
      {"1 + 2^-64 + 2^-127: just above the tie", Op::kAdd, "3FFF:8000000000000000",
       "3FBF:8000000000000001", true, "3FFF:8000000000000001"},
      {"(1 + 2^-63) + 2^-65 + 2^-128: the bits past 128 still count", Op::kAdd,
       "3FFF:8000000000000001", "3FBE:8000000000000001", true, "3FFF:8000000000000001"},
      {"1 - (2^-65 + 2^-128): below the tie only by the bits past 128", Op::kSub,
       "3FFF:8000000000000000", "3FBE:8000000000000001", true, "3FFE:FFFFFFFFFFFFFFFF"},
      {"1 - (2^-66 + 2^-129)", Op::kSub, "3FFF:8000000000000000", "3FBD:8000000000000001", true,
       "3FFF:8000000000000000"},
      {"(1 + 2^-63) - 2^-200: the sticky bit alone", Op::kSub, "3FFF:8000000000000001",
       "3F37:8000000000000000", true, "3FFF:8000000000000001"},
      {"1 - 2^-127 x (2 - 2^-63), 127 places apart", Op::kSub, "3FFF:8000000000000000",
       "3F80:FFFFFFFFFFFFFFFF", true, "3FFF:8000000000000000"},
      {"1 - 2^-65: a tie in the binade below, to even", Op::kSub, "3FFF:8000000000000000",
       "3FBE:8000000000000000", true, "3FFF:8000000000000000"},
      // The carry out of a sum, and the rounding carry.
      {"(2 - 2^-63) x 2: the carry, exact", Op::kAdd, "3FFF:FFFFFFFFFFFFFFFF",
       "3FFF:FFFFFFFFFFFFFFFF", true, "4000:FFFFFFFFFFFFFFFF"},
      {"(2 - 2^-63) + 1: the carry drops a tie", Op::kAdd, "3FFF:FFFFFFFFFFFFFFFF",
       "3FFF:8000000000000000", true, "4000:C000000000000000"},
      {"(2 - 2^-63) + 2^-64: rounds up to the next power of two", Op::kAdd,
       "3FFF:FFFFFFFFFFFFFFFF", "3FBF:8000000000000000", true, "4000:8000000000000000"},
      {"the largest + half its ulp rounds up to infinity", Op::kAdd, "7FFE:FFFFFFFFFFFFFFFF",
       "7FBE:8000000000000000", false, "7FFF:8000000000000000"},
      {"the largest + a quarter ulp stays", Op::kAdd, "7FFE:FFFFFFFFFFFFFFFF",
       "7FBD:8000000000000000", true, "7FFE:FFFFFFFFFFFFFFFF"},
      {"a carry past the largest exponent", Op::kAdd, "FFFE:8000000000000000",
       "FFFE:8000000000000000", false, "FFFF:8000000000000000"},
      // Cancellation.
      {"(1 + 2^-63) - 1", Op::kSub, "3FFF:8000000000000001", "3FFF:8000000000000000", true,
       "3FC0:8000000000000000"},
      {"2 - (2 - 2^-63)", Op::kSub, "4000:8000000000000000", "3FFF:FFFFFFFFFFFFFFFF", true,
       "3FC0:8000000000000000"},
      {"-1.5 + (1 + 2^-63)", Op::kAdd, "BFFF:C000000000000000", "3FFF:8000000000000001", true,
       "BFFD:FFFFFFFFFFFFFFFC"},
      {"x - x is +0", Op::kSub, "C005:9000000000000000", "C005:9000000000000000", false,
       "0000:0000000000000000"},
      {"-x + x is +0", Op::kAdd, "C005:9000000000000000", "4005:9000000000000000", false,
       "0000:0000000000000000"},
      {"-0 + -0 is -0", Op::kAdd, "8000:0000000000000000", "8000:0000000000000000", false,
       "8000:0000000000000000"},
      {"a difference down in the denormals", Op::kSub, "0001:8000000000000001",
       "0001:8000000000000000", false, "0000:0000000000000001"},
      {"a difference that is the smallest normal", Op::kSub, "0002:8000000000000000",
       "0001:8000000000000000", true, "0001:8000000000000000"},
      // Zeros and other operands.
      {"x + 0 is x", Op::kAdd, "C005:9000000000000000", "0000:0000000000000000", true,
       "C005:9000000000000000"},
      {"-0 - x is -x", Op::kSub, "8000:0000000000000000", "C005:9000000000000000", true,
       "4005:9000000000000000"},
      {"with a denormal", Op::kAdd, "3FFF:8000000000000000", "0000:0000000000000001", false,
       "3FFF:8000000000000000"},
      {"with a pseudo-denormal", Op::kAdd, "0001:8000000000000000", "0000:8000000000000000",
       false, "0002:8000000000000000"},
      {"with an infinity", Op::kSub, "3FFF:8000000000000000", "7FFF:8000000000000000", false,
       "FFFF:8000000000000000"},
      {"with an unnormal", Op::kAdd, "3FFF:8000000000000000", "3FFF:4000000000000000", false,
       "FFFF:C000000000000000"},
      // Products: normalisation, ties, the ends of the range.
      {"1.5 x (1 + 2^-63): a tie, to even", Op::kMul, "3FFF:C000000000000000",
       "3FFF:8000000000000001", true, "3FFF:C000000000000002"},
      {"1.5 x (1 + 3 x 2^-63): a tie, to even", Op::kMul, "3FFF:C000000000000000",
       "3FFF:8000000000000003", true, "3FFF:C000000000000004"},
      {"(2 - 2^-63)^2", Op::kMul, "3FFF:FFFFFFFFFFFFFFFF", "3FFF:FFFFFFFFFFFFFFFF", true,
       "4000:FFFFFFFFFFFFFFFE"},
      {"(2 - 2^-63)(1 + 2^-63) is 2 after rounding", Op::kMul, "3FFF:FFFFFFFFFFFFFFFF",
       "3FFF:8000000000000001", true, "4000:8000000000000000"},
      {"3 x 7", Op::kMul, "4000:C000000000000000", "4001:E000000000000000", true,
       "4003:A800000000000000"},
      {"the largest x 1", Op::kMul, "7FFE:FFFFFFFFFFFFFFFF", "BFFF:8000000000000000", true,
       "FFFE:FFFFFFFFFFFFFFFF"},
      {"the largest x (1 + 2^-63) overflows", Op::kMul, "7FFE:FFFFFFFFFFFFFFFF",
       "3FFF:8000000000000001", false, "7FFF:8000000000000000"},
      {"2^16383 x 2", Op::kMul, "7FFE:8000000000000000", "4000:8000000000000000", false,
       "7FFF:8000000000000000"},
      {"the smallest normal x 1", Op::kMul, "0001:8000000000000000", "3FFF:8000000000000000",
       true, "0001:8000000000000000"},
      {"the smallest normal x (1 - 2^-64): a tie, up to the smallest normal", Op::kMul,
       "0001:8000000000000000", "3FFE:FFFFFFFFFFFFFFFF", false, "0001:8000000000000000"},
      {"the smallest normal x 0.75", Op::kMul, "0001:8000000000000000", "3FFE:C000000000000000",
       false, "0000:6000000000000000"},
      {"a product just above the smallest normal", Op::kMul, "0001:FFFFFFFFFFFFFFFF",
       "3FFE:8000000000000001", true, "0001:8000000000000000"},
      {"two small exponents", Op::kMul, "0010:8000000000000000", "0010:8000000000000000", false,
       "0000:0000000000000000"},
      {"-0 x 3", Op::kMul, "8000:0000000000000000", "4000:C000000000000000", true,
       "8000:0000000000000000"},
      {"0 x infinity", Op::kMul, "0000:0000000000000000", "7FFF:8000000000000000", false,
       "FFFF:C000000000000000"},
      // Division by a power of two, and the rest left.
      {"1.5 / 2^32", Op::kDiv, "3FFF:C000000000000000", "401F:8000000000000000", true,
       "3FDF:C000000000000000"},
      {"-3 / -2^-28", Op::kDiv, "C000:C000000000000000", "BFE3:8000000000000000", true,
       "401C:C000000000000000"},
      {"0 / 3", Op::kDiv, "0000:0000000000000000", "4000:C000000000000000", true,
       "0000:0000000000000000"},
      {"1 / 3", Op::kDiv, "3FFF:8000000000000000", "4000:C000000000000000", false,
       "3FFD:AAAAAAAAAAAAAAAB"},
      {"the smallest normal / 2", Op::kDiv, "0001:8000000000000000", "4000:8000000000000000",
       false, "0000:4000000000000000"},
      {"2^16383 / 0.5", Op::kDiv, "7FFE:8000000000000000", "3FFE:8000000000000000", false,
       "7FFF:8000000000000000"},
      {"by a denormal power of two", Op::kDiv, "3FFF:8000000000000000", "0000:4000000000000000",
       false, "7FFE:8000000000000000"},
      {"1 / 0", Op::kDiv, "3FFF:8000000000000000", "0000:0000000000000000", false,
       "7FFF:8000000000000000"},
  };
  for (const Case& c : cases) {
    Extended a, b;
    ASSERT_TRUE(parse_bits_text(c.a, a) && parse_bits_text(c.b, b)) << c.what;
    Extended result;
    const bool took = fast(c.op, a, b, result);
    // Checked both ways: taking a case meant for MPFR fails the test just as declining one of its
    // own does.
    EXPECT_EQ(took, c.fast) << c.what;
    if (took) {
      EXPECT_EQ(bits_text(result), c.result) << c.what;
    }
    EXPECT_EQ(bits_text(through_mpfr(c.op, a, b)), c.result) << c.what;
    EXPECT_EQ(bits_text(with_operator(c.op, a, b)), c.result) << c.what;
  }
}

// Operands where an integer path goes wrong if it goes wrong at all:
// exponents equal or one apart (cancellation), 62 to 67 and 126 to 130
// apart (the round and sticky bits), significands of all ones or a power
// of two (the rounding carry, the renormalisation), short significands
// (exact ties), products and quotients at both ends of the normal range.
class EdgeOperands {
 public:
  // One seed repeats one sequence within a build. The standard fixes the engine's output but not
  // the algorithm of the distributions, so another standard library may draw other operands.
  explicit EdgeOperands(u64 seed) : rng_(seed) {}

  // `a` may be of any kind. Nine times in ten `b` is then a normal number placed so that the
  // result falls somewhere hard; the tenth time it is an independent operand(), which is how two
  // special operands come to meet.
  std::pair<Extended, Extended> next(Op op) {
    const Extended a = operand();
    switch (op) {
      case Op::kAdd:
      case Op::kSub:
        return {a, chance(0.1) ? operand() : addend(a)};
      case Op::kMul:
        return {a, chance(0.1) ? operand() : factor(a)};
      case Op::kDiv:
        return {a, chance(0.1) ? operand() : divisor(a)};
    }
    return {a, a};
  }

 private:
  // Both ends are included, so uniform(0, 7) has eight outcomes; `low` must not exceed `high`.
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

  // The integer bit is set in every branch, so with an exponent from 1 to 7FFE the result is a
  // normal number. Half of the draws, 4 to 7, are plain random bits.
  u64 significand() {
    const u64 r = rng_() | kInteger;
    switch (uniform(0, 7)) {
      case 0: {  // few bits
        const int kept = uniform(1, 64);
        // Keeps the top `kept` bits: 1 leaves a bare power of two, 2 leaves 1.0 or 1.5.
        return kept == 64 ? r : r & ~((u64{1} << (64 - kept)) - 1);
      }
      case 1:
        return ~u64{0} - static_cast<u64>(uniform(0, 3));  // all ones, nearly
      case 2:
        return kInteger + static_cast<u64>(uniform(0, 3));  // a power of two, nearly
      case 3: {  // a run of ones
        // `length` is bounded by `from` so that the run ends at bit 62 at the latest and the shift
        // stays below 64. From 62 the only length is 1, giving C000000000000000; from 0 a length
        // of 63 gives all ones.
        const int from = uniform(0, 62), length = uniform(1, 63 - from);
        return kInteger | (((u64{1} << length) - 1) << from);
      }
      default:
        return r;
    }
  }

  // Six in ten lie within 70 binades of 1, where sums and products stay in range; a tenth each
  // fall anywhere, near the bottom and near the top; the last tenth are special patterns.
  Extended operand() {
    const bool negative = chance(0.5);
    const int kind = uniform(0, 99);
    if (kind < 60) return make(negative, kBias + uniform(-70, 70), significand());
    if (kind < 70) return make(negative, uniform(1, 0x7FFE), significand());
    if (kind < 80) return make(negative, uniform(1, 80), significand());
    if (kind < 90) return make(negative, 0x7FFE - uniform(0, 80), significand());
    switch (uniform(0, 6)) {
      case 0: return make(negative, 0, 0);
      // Shifting by at least one place clears the integer bit, and long shifts reach the smallest
      // denormals.
      case 1: return make(negative, 0, rng_() >> uniform(1, 63));  // denormal
      case 2: return make(negative, 0, rng_() | kInteger);         // pseudo-denormal
      case 3: return make(negative, 0x7FFF, kInteger);             // infinity
      // The lowest bit is forced on because the integer bit alone would be the infinity.
      case 4: return make(negative, 0x7FFF, rng_() | kInteger | 1);  // NaN
      case 5: return make(negative, uniform(1, 0x7FFE), rng_() >> 1);  // unnormal
      default: return Extended::from_bits({rng_(), static_cast<std::uint16_t>(rng_())});
    }
  }

  Extended addend(Extended a) {
    // Repeated entries are weights: three of the sixteen are 0, so equal exponents, which cancel
    // most, come up most often.
    static constexpr int kApart[] = {0, 0, 0, 1, 1, 2, 62, 63, 64, 65, 66, 67, 126, 127, 128, 130};
    int apart = chance(0.7) ? kApart[uniform(0, std::size(kApart) - 1)] : uniform(0, 200);
    if (chance(0.5)) apart = -apart;
    // The clamp keeps the operand normal even when `a` is a zero, an infinity or close to an end,
    // at the price of a smaller distance there. In mid-range the distance is exact: from 3FFF, 64
    // places down is 3FBF, whose power of two is half a unit in the last place of 1.
    const int exponent = std::clamp(exponent_of(a) + apart, 1, 0x7FFE);
    u64 sig = significand();
    // A significand within 2 of a's own: with equal exponents and opposite effective signs almost
    // every bit cancels. A negative step works by wrapping modulo 2^64, and the integer bit is set
    // again in case the step carried it away.
    if (chance(0.2)) sig = (a.bits().significand + static_cast<u64>(uniform(-2, 2))) | kInteger;
    return make(chance(0.5), exponent, sig);
  }

  // A product of a short significand (often an exact tie), at the bottom,
  // at the top, or in the middle of the range.
  Extended factor(Extended a) {
    u64 sig = significand();
    if (chance(0.3)) {
      // A zero significand has 64 trailing zeros, so the sum can come to 0; the lower bound of 1
      // keeps the shifts of the next line at 63 places or fewer.
      const int bits = std::clamp(65 - std::countr_zero(a.bits().significand) + uniform(-1, 1), 1, 64);
      sig = ((rng_() | 1 | kInteger) >> (64 - bits)) << (64 - bits);
    }
    // The exponent field wanted for the product. The ranges straddle both limits, so some products
    // stay normal and others underflow or overflow: about a third of the draws go to each end and
    // the rest to the middle.
    const int target = chance(0.35)   ? uniform(-3, 3)
                       : chance(0.5) ? 0x7FFE + uniform(-3, 3)
                                     : kBias + uniform(-40, 40);
    // Fields add with one bias too many, so the product's field is ea + eb - kBias, one more if
    // the significands carry; this solves for eb. With ea 16313 and target 2, eb is 72. A target
    // out of reach from `a` ends at the clamp.
    const int exponent = std::clamp(target - exponent_of(a) + kBias, 1, 0x7FFE);
    return make(chance(0.5), exponent, sig);
  }

  // A power of two, mostly, that puts the quotient anywhere or at an end.
  Extended divisor(Extended a) {
    // Powers of two are what the integer path divides by; the remaining fifth is mostly there to
    // be declined.
    const u64 sig = chance(0.8) ? kInteger : significand();
    const int target = chance(0.3)   ? uniform(-3, 3)
                       : chance(0.3) ? 0x7FFE + uniform(-3, 3)
                                     : kBias + uniform(-40, 40);
    // The quotient's field is ea - eb + kBias, one less if a's significand is the smaller. With ea
    // 16383 and target 16351, eb is 16415, or 401F: a division by 2^32.
    const int exponent = std::clamp(exponent_of(a) - target + kBias, 1, 0x7FFE);
    return make(chance(0.5), exponent, sig);
  }

  // All draws share this engine, so adding or removing one changes every pair after it.
  std::mt19937_64 rng_;
};

class ExtendedPathsRandom : public testing::TestWithParam<Op> {};

// Every pair is checked: where the integer path declines, the operator's result is held against
// MPFR instead.
TEST_P(ExtendedPathsRandom, IntegerPathGivesMpfrBitsOnEdgeBiasedOperands) {
  constexpr int kCases = 300'000;
  const Op op = GetParam();
  EdgeOperands operands(20261225 + static_cast<int>(op));
  int taken = 0, left = 0, mismatches = 0;
  for (int i = 0; i < kCases; ++i) {
    const auto [a, b] = operands.next(op);
    const Extended expected = through_mpfr(op, a, b);
    Extended result;
    if (fast(op, a, b, result)) {
      ++taken;
    } else {
      ++left;
      result = with_operator(op, a, b);
    }
    // Bits are compared because == would call +0 and -0 equal and a NaN different from itself. The
    // counter advances only on a mismatch, and goes on counting after the tenth message.
    if (!same_bits(result, expected) && ++mismatches <= 10) {
      ADD_FAILURE() << name(op) << " " << bits_text(a) << " " << bits_text(b) << " gives "
                    << bits_text(result) << ", MPFR " << bits_text(expected);
    }
  }
  EXPECT_EQ(mismatches, 0);
  // Both ways are well used.
  EXPECT_GT(taken, kCases / 4);
  // Without these floors, an integer path that declined everything would still pass through the
  // operator. They require more than 75,000 pairs taken and more than 15,000 left.
  EXPECT_GT(left, kCases / 20);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ExtendedPathsRandom,
                         testing::Values(Op::kAdd, Op::kSub, Op::kMul, Op::kDiv),
                         [](const testing::TestParamInfo<Op>& info) {
                           return std::string(name(info.param));
                         });

// The comparison, which never uses MPFR, against MPFR's: every kind of
// operand, against itself, its neighbours, its negation, the same value
// in another pattern.
TEST(ExtendedPaths, ComparisonGivesMpfrOrderOnEveryKindOfOperand) {
  std::mt19937_64 rng(1225);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
  };
  // Three draws in ten have exponents within 3 of that of 1, so that independent operands often
  // share one and the significand decides the order.
  const auto operand = [&]() {
    const bool negative = uniform(0, 1) == 1;
    switch (uniform(0, 9)) {
      case 0: return make(negative, 0, 0);
      case 1: return make(negative, 0, rng() >> uniform(1, 63));
      case 2: return make(negative, 0, rng() | kInteger);
      // Infinity, or the smallest normal number, which has the same value as the pseudo-denormal
      // 0000:8000000000000000.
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
      // The step may cross a boundary between kinds: infinity plus one is a NaN, and
      // 3FFF:8000000000000000 minus one loses its integer bit and becomes an unnormal, hence
      // unordered.
      case 2: b = Extended::from_bits({x.significand + static_cast<u64>(uniform(-1, 1)), x.sign_exponent}); break;
      // Only the sign differs, so zeros must compare equal, other ordered values must not, and
      // NaNs stay unordered.
      case 3: b = Extended::from_bits({x.significand, static_cast<std::uint16_t>(x.sign_exponent ^ 0x8000)}); break;
      default:  // a pseudo-denormal and the normal of the same value
        // 0000:8000000000000000 and 0001:8000000000000000 are both 2^-16382 and must compare
        // equal. The values agree only when `a` has one of these two exponents and its integer bit
        // set; any other `a` just gets one more operand to be ordered against.
        b = make(a.signbit(), (x.sign_exponent & 0x7FFF) == 0 ? 1 : 0, x.significand | kInteger);
        break;
    }
    const std::partial_ordering ours = a <=> b, mpfr = extended_internal::mpfr_compare(a, b);
    // Two unordered results count as equal here, so agreement on NaNs is no mismatch.
    if (ours != mpfr && ++mismatches <= 10) {
      ADD_FAILURE() << bits_text(a) << " <=> " << bits_text(b) << " differs from MPFR";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace ddsvfo
