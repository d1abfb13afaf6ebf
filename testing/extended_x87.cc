// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/extended_x87.h"

#include <gmp.h>
#include <locale.h>
#include <mpfr.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace ddsvfo {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the reference is the x87 80-bit format of x86-64");

using u64 = std::uint64_t;
constexpr u64 kInteger = u64{1} << 63;

// The object representation of a long double on x86-64: the ten bytes of the
// format followed by six bytes of padding.
struct LongDoubleRep {
  u64 significand;
  std::uint16_t sign_exponent;
  unsigned char padding[6];
};
static_assert(sizeof(LongDoubleRep) == sizeof(long double));

long double to_x87(Extended x) {
  const ExtendedBits b = x.bits();
  return std::bit_cast<long double>(LongDoubleRep{b.significand, b.sign_exponent, {}});
}

Extended from_x87(long double v) {
  const auto rep = std::bit_cast<LongDoubleRep>(v);
  return Extended::from_bits({rep.significand, rep.sign_exponent});
}

Extended make(bool negative, int exponent, u64 significand) {
  return Extended::from_bits(
      {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (exponent & 0x7FFF))});
}

bool is_pseudo_denormal(Extended x) {
  const ExtendedBits b = x.bits();
  return (b.sign_exponent & 0x7FFF) == 0 && (b.significand & kInteger);
}

// Kept out of line so that the compiler cannot fold or reorder them: each
// is one x87 instruction on operands loaded from memory.
[[gnu::noinline]] long double x87_add(long double a, long double b) { return a + b; }
[[gnu::noinline]] long double x87_sub(long double a, long double b) { return a - b; }
[[gnu::noinline]] long double x87_mul(long double a, long double b) { return a * b; }
[[gnu::noinline]] long double x87_div(long double a, long double b) { return a / b; }

// The program's own code from before the extended type, word for word.
std::int32_t old_tuning_word(long double word) {
  constexpr long double kTwoTo32 = 4294967296.0L;
  word = std::nearbyint(word);
  if (!std::isfinite(word)) return 0;
  const long double low = std::fmod(word, kTwoTo32);
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(low));
  return static_cast<std::int32_t>(bits);
}

std::int32_t old_truncate_to_int32(long double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0L) return INT32_MAX;
  if (x <= -2147483648.0L) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// The console's parse_real before the extended type, without its skipping
// of leading blanks (which stays in the console).
bool old_parse_real(std::string_view text, long double& value) {
  constexpr int kMaxExponent = 4998;
  value = 0;
  if (!text.empty() && text[0] == ' ') return false;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool mantissa_digits = false;
  bool point = false;
  while (i < text.size() && is_digit(text[i])) ++i, mantissa_digits = true;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, mantissa_digits = true;
  }
  if (!mantissa_digits && !point) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !is_digit(text[i])) return false;
    long exponent = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      if (exponent <= kMaxExponent) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > kMaxExponent) return false;
  }
  if (i != text.size()) return false;
  if (!mantissa_digits) {
    value = negative ? -0.0L : 0.0L;
    return true;
  }
  const std::string checked(text);
  errno = 0;
  char* end = nullptr;
  const long double result = strtold_l(checked.c_str(), &end, c_locale());
  if (end != checked.c_str() + checked.size()) return false;
  if (errno == ERANGE && std::isinf(result)) return false;
  value = result;
  return true;
}

// "%.17Le" of the magnitude, in evaluate()'s form.
std::string printf_digits(long double magnitude) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17Le", magnitude);
  std::string digits(1, text[0]);
  digits.append(text + 2, 17);
  return digits + "e" + std::to_string(std::atoi(text + 20));
}

std::string flags(std::initializer_list<bool> values) {
  std::string text;
  for (bool v : values) text += v ? '1' : '0';
  return text;
}

// MPFR for the generator's exact decimals, over its whole exponent range
// (the extended type narrows the range for its own operations).
void use_full_mpfr_range() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// The exact decimal of (high x 2 + low_bit) x 2^power, as "d.ddd...eX"
// without trailing zeros.
std::string exact_decimal(u64 high, bool low_bit, int power) {
  use_full_mpfr_range();
  mpfr_t m, t;
  mpfr_init2(m, 66);
  mpfr_init2(t, 66);
  mpfr_set_uj_2exp(m, high, power + 1, MPFR_RNDN);
  if (low_bit) {
    mpfr_set_ui_2exp(t, 1, power, MPFR_RNDN);
    mpfr_add(m, m, t, MPFR_RNDN);  // exact: 65 bits at most
  }
  // An integer of 65 + power bits, or one of 65 bits times 5^-power over
  // 10^-power: never more digits than these.
  const std::size_t digits = power >= 0 ? static_cast<std::size_t>((65 + power) * 0.30103) + 3
                                        : static_cast<std::size_t>(-power * 0.69898) + 24;
  mpfr_exp_t exponent = 0;
  char* text = mpfr_get_str(nullptr, &exponent, 10, digits, m, MPFR_RNDN);
  std::string all(text);
  mpfr_free_str(text);
  mpfr_clear(m);
  mpfr_clear(t);
  all.erase(all.find_last_not_of('0') + 1);
  std::string result(1, all[0]);
  if (all.size() > 1) result += "." + all.substr(1);
  return result + "e" + std::to_string(exponent - 1);
}

}  // namespace

std::string glibc_digits(Extended x) {
  ExtendedBits b = x.bits();
  b.sign_exponent &= 0x7FFF;
  return printf_digits(to_x87(Extended::from_bits(b)));
}

std::string x87_reference(const ExtendedCase& c) {
  const long double a = to_x87(c.a), b = to_x87(c.b);
  switch (c.op) {
    case ExtendedOp::kFromInt:
      return bits_text(from_x87(static_cast<long double>(c.integer)));
    case ExtendedOp::kAdd:
      return bits_text(from_x87(x87_add(a, b)));
    case ExtendedOp::kSub:
      return bits_text(from_x87(x87_sub(a, b)));
    case ExtendedOp::kMul:
      return bits_text(from_x87(x87_mul(a, b)));
    case ExtendedOp::kDiv:
      return bits_text(from_x87(x87_div(a, b)));
    case ExtendedOp::kCompare:
      return flags({a < b, a <= b, a == b, a != b, a > b, a >= b});
    case ExtendedOp::kWord: {
      char text[16];
      std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(old_tuning_word(a)));
      return text;
    }
    case ExtendedOp::kTruncate:
      return std::to_string(old_truncate_to_int32(a));
    case ExtendedOp::kDigits: {
      // The x87's value of a pseudo-denormal is that of exponent 1.
      ExtendedBits bits = c.a.bits();
      bits.sign_exponent &= 0x7FFF;
      if (is_pseudo_denormal(c.a)) bits.sign_exponent = 1;
      return printf_digits(to_x87(Extended::from_bits(bits)));
    }
    case ExtendedOp::kParse: {
      long double value = 1;
      if (old_parse_real(c.text, value)) return bits_text(from_x87(value));
      return "fail";
    }
  }
  return "?";
}

ExtendedCaseGenerator::ExtendedCaseGenerator(std::uint64_t seed, bool short_texts)
    : rng_(seed), short_texts_(short_texts) {}

int ExtendedCaseGenerator::uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng_);
}

bool ExtendedCaseGenerator::chance(double p) { return std::bernoulli_distribution(p)(rng_); }

std::uint64_t ExtendedCaseGenerator::significand() {
  const u64 r = bits64() | kInteger;
  switch (uniform(0, 7)) {
    case 0: {  // a short significand: few bits, exact products and sums
      const int kept = uniform(1, 64);
      return kept == 64 ? r : r & ~((u64{1} << (64 - kept)) - 1);
    }
    case 1: {  // the low bits just at, below or above a half
      const int k = uniform(1, 63);
      const u64 half = u64{1} << (k - 1);
      const u64 low = std::array<u64, 3>{half, half - 1, half + 1}[uniform(0, 2)];
      return (r & ~((u64{1} << k) - 1)) | (low & ((u64{1} << k) - 1)) | kInteger;
    }
    case 2:
      return ~u64{0} - static_cast<u64>(uniform(0, 3));  // all ones, nearly
    case 3:
      return kInteger + static_cast<u64>(uniform(0, 3));  // a power of two, nearly
    case 4: {  // a run of ones
      const int from = uniform(0, 62), length = uniform(1, 63 - from);
      return kInteger | (((u64{1} << length) - 1) << from);
    }
    default:
      return r;
  }
}

Extended ExtendedCaseGenerator::special() {
  const bool negative = chance(0.5);
  switch (uniform(0, 13)) {
    case 0: return make(negative, 0, 0);                                  // zero
    case 1: return make(negative, 0x7FFF, kInteger);                      // infinity
    case 2: return make(negative, 0x7FFF, kInteger | (u64{1} << 62) | (bits64() >> uniform(2, 63)));
    case 3: return make(negative, 0x7FFF, kInteger | ((bits64() >> 2) | 1));  // signalling NaN
    case 4: return make(true, 0x7FFF, 0xC000000000000000u);               // the default NaN
    case 5: return make(negative, uniform(1, 0x7FFE), bits64() >> 1);     // unnormal
    case 6: return make(negative, 0x7FFF, (bits64() >> 1) | 1);           // pseudo-NaN
    case 7: return make(negative, 0x7FFF, 0);                             // pseudo-infinity
    case 8: return make(negative, 0, bits64() | kInteger);                // pseudo-denormal
    case 9: return make(negative, 0, 1);                                  // smallest denormal
    case 10: return make(negative, 0, ~kInteger);                         // largest denormal
    case 11: return make(negative, 1, kInteger);                          // smallest normal
    case 12: return make(negative, 0x7FFE, ~u64{0});                      // largest finite
    default: return make(negative, 0x3FFF, kInteger);                     // one
  }
}

Extended ExtendedCaseGenerator::finite() {
  const bool negative = chance(0.5);
  const int kind = uniform(0, 99);
  if (kind < 50) return make(negative, 16383 + uniform(-70, 70), significand());
  if (kind < 60) return make(negative, uniform(1, 0x7FFE), significand());
  if (kind < 70) return make(negative, uniform(1, 70), significand());
  if (kind < 80) return make(negative, 0, significand() >> uniform(1, 63));  // denormal
  if (kind < 90) return make(negative, 0x7FFE - uniform(0, 70), significand());
  return special_finite();
}

Extended ExtendedCaseGenerator::special_finite() {
  Extended x;
  do {
    x = special();
  } while (!x.is_finite() || is_pseudo_denormal(x));
  return x;
}

Extended ExtendedCaseGenerator::operand() {
  const int kind = uniform(0, 99);
  if (kind < 6) return special();
  if (kind < 9) return make(chance(0.5), 0, bits64() | kInteger);  // pseudo-denormal
  if (kind < 14) return Extended::from_bits({bits64(), static_cast<std::uint16_t>(bits64())});
  return finite();
}

// A second operand whose exponent is that of `a` moved by at most
// `spread`: alignments, cancellations, results at the range's ends.
Extended ExtendedCaseGenerator::near(Extended a, int spread) {
  const ExtendedBits b = a.bits();
  int exponent = (b.sign_exponent & 0x7FFF) + uniform(-spread, spread);
  if (exponent < 0) exponent = 0;
  if (exponent > 0x7FFE) exponent = 0x7FFE;
  u64 sig = significand();
  if (exponent == 0) sig >>= uniform(1, 63);
  if (chance(0.15)) sig = b.significand + static_cast<u64>(uniform(-2, 2));  // nearly equal
  return make(chance(0.5), exponent, sig);
}

// A second operand of an addition whose exponent is that of `a` moved by
// a distance where the round and sticky bits of the sum are made: 0 to 2
// (cancellation, the carry), 62 to 67, 126 to 130.
Extended ExtendedCaseGenerator::apart(Extended a) {
  static constexpr int kApart[] = {0, 0, 1, 1, 2, 62, 63, 64, 65, 66, 67, 126, 127, 128, 130};
  int distance = kApart[uniform(0, static_cast<int>(std::size(kApart)) - 1)];
  if (chance(0.5)) distance = -distance;
  const int exponent = std::clamp((a.bits().sign_exponent & 0x7FFF) + distance, 0, 0x7FFE);
  u64 sig = significand();
  if (chance(0.2)) sig = (a.bits().significand + static_cast<u64>(uniform(-2, 2))) | kInteger;
  if (exponent == 0) sig >>= uniform(1, 63);
  return make(chance(0.5), exponent, sig);
}

// A value whose binary point falls inside the significand, `low_bits` to
// `high_bits` integer bits, with the fraction often at, just below or just
// above a half.
Extended ExtendedCaseGenerator::near_integer(int low_bits, int high_bits) {
  const int integer_bits = uniform(low_bits, high_bits);
  u64 sig = bits64() | kInteger;
  const int fraction_bits = 64 - integer_bits;
  if (fraction_bits >= 1 && fraction_bits <= 63 && chance(0.6)) {
    const u64 half = u64{1} << (fraction_bits - 1);
    const u64 mask = (u64{1} << fraction_bits) - 1;
    const u64 low = std::array<u64, 5>{half, half - 1, half + 1, 0, mask}[uniform(0, 4)];
    sig = (sig & ~mask) | (low & mask) | kInteger;
  }
  return make(chance(0.5), 16383 + integer_bits - 1, sig);
}

// An 18-digit tie: M x 2^-k with M odd and M x 5^k a 19-digit number, whose
// last digit is then 5; or one unit of the last place beside it.
Extended ExtendedCaseGenerator::decimal_tie() {
  const int k = uniform(0, 27);
  u64 five_to_k = 1;
  for (int i = 0; i < k; ++i) five_to_k *= 5;
  const u64 low = (1000000000000000000u + five_to_k - 1) / five_to_k;
  const u64 high = 9999999999999999999u / five_to_k;
  u64 m = low + (high > low ? bits64() % (high - low + 1) : 0);
  if ((m & 1) == 0) m = m + 1 <= high ? m + 1 : m - 1;
  const int shift = std::countl_zero(m);
  u64 sig = m << shift;
  if (chance(0.2)) sig += chance(0.5) ? 1 : static_cast<u64>(-1);
  sig |= kInteger;
  return make(chance(0.5), 16383 + (63 - shift) - k, sig);
}

std::string ExtendedCaseGenerator::decimal_text() {
  std::string text;
  const int sign = uniform(0, 2);
  if (sign == 1) text += '+';
  if (sign == 2) text += '-';
  const int int_digits = uniform(0, 25);
  for (int i = 0; i < int_digits; ++i) text += static_cast<char>('0' + uniform(0, 9));
  const bool point = int_digits == 0 || chance(0.6);
  if (point) {
    text += '.';
    const int frac_digits = uniform(int_digits == 0 ? 0 : 0, 25);
    for (int i = 0; i < frac_digits; ++i) text += static_cast<char>('0' + uniform(0, 9));
  }
  if (chance(0.7)) {
    text += chance(0.5) ? 'e' : 'E';
    int exponent;
    const int kind = uniform(0, 99);
    if (kind < 40) exponent = uniform(-30, 30);
    else if (kind < 70) exponent = uniform(-4960, 4932);
    else if (kind < 85) exponent = chance(0.5) ? uniform(4920, 4935) : uniform(-4975, -4940);
    else exponent = uniform(-4998, 4998);
    if (exponent < 0) text += '-';
    else if (chance(0.3)) text += '+';
    if (chance(0.1)) text += "00";
    text += std::to_string(std::abs(exponent));
  }
  return text;
}

std::string ExtendedCaseGenerator::midpoint_text() {
  int exponent;
  const int kind = uniform(0, 99);
  if (short_texts_ || kind < 50) exponent = 16383 + uniform(-60, 60);
  else if (kind < 65) exponent = 0;
  else if (kind < 75) exponent = uniform(1, 5);
  else if (kind < 85) exponent = 0x7FFE - uniform(0, 3);
  else exponent = uniform(1, 0x7FFE);
  u64 sig = significand();
  if (exponent == 0) sig >>= uniform(0, 63);
  const int power = (exponent == 0 ? 1 : exponent) - 16383 - 64;
  std::string text;
  switch (uniform(0, 4)) {
    case 0:  // a number itself
      text = exact_decimal(sig >> 1, sig & 1, power + 1);
      break;
    case 1: {  // the midpoint cut short: just below it
      text = exact_decimal(sig, true, power);
      const std::size_t e = text.find('e');
      const std::size_t cut = std::min<std::size_t>(e, static_cast<std::size_t>(uniform(20, 40)));
      text = text.substr(0, cut) + text.substr(e);
      break;
    }
    case 2: {  // just above it
      text = exact_decimal(sig, true, power);
      const std::size_t e = text.find('e');
      text.insert(e, text.find('.') == std::string::npos ? ".0001" : "0001");
      break;
    }
    default:  // the midpoint exactly
      text = exact_decimal(sig, true, power);
      break;
  }
  return chance(0.5) ? "-" + text : text;
}

std::string ExtendedCaseGenerator::syntax_text() {
  static constexpr char kAlphabet[] = "0123456789.eE+- .xn,";
  const int length = uniform(0, 10);
  std::string text;
  for (int i = 0; i < length; ++i) {
    char c = kAlphabet[uniform(0, sizeof kAlphabet - 2)];
    if (i == 0 && c == ' ') c = '1';  // leading blanks are the console's
    text += c;
  }
  return text;
}

ExtendedCase ExtendedCaseGenerator::next(ExtendedOp op) {
  ExtendedCase c;
  c.op = op;
  switch (op) {
    case ExtendedOp::kFromInt: {
      const int bits = uniform(0, 32);
      u64 r = bits == 0 ? 0 : bits64() >> (64 - bits);
      if (chance(0.1)) r = std::array<u64, 5>{0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu}[uniform(0, 4)];
      c.integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(chance(0.5) ? r : 0u - r));
      break;
    }
    case ExtendedOp::kAdd:
    case ExtendedOp::kSub:
      c.a = operand();
      c.b = chance(0.3) ? operand() : chance(0.5) ? near(c.a, 70) : apart(c.a);
      break;
    case ExtendedOp::kMul:
    case ExtendedOp::kDiv:
      c.a = operand();
      if (chance(0.3)) {
        c.b = operand();
      } else if (chance(0.5)) {
        // Short odd significands whose product has 64 to 66 bits: exact
        // ties of the product, and quotients that come back to them.
        const int la = uniform(1, 64), lb = std::clamp(65 - la + uniform(-1, 1), 1, 64);
        const u64 ma = (bits64() | 1 | (u64{1} << 63)) >> (64 - la);
        const u64 mb = (bits64() | 1 | (u64{1} << 63)) >> (64 - lb);
        const int ea = 16383 + uniform(-40, 40);
        c.a = make(chance(0.5), ea, ma << (64 - la));
        const int target = chance(0.3) ? uniform(-70, 3) : chance(0.2) ? 0x7FFE - uniform(-3, 3)
                                                                       : 16383 + uniform(-30, 30);
        int eb = op == ExtendedOp::kMul ? target - ea + 16383 : ea - target + 16383;
        eb = std::clamp(eb, 1, 0x7FFE);
        c.b = make(chance(0.5), eb, mb << (64 - lb));
        if (op == ExtendedOp::kDiv) {
          // a = the product, b = one factor: the quotient is the other factor,
          // or (rounded) a tie away from it.
          c.a = from_x87(to_x87(c.a) * to_x87(c.b));
        }
      } else {
        // Exponents that put the result at the bottom or the top.
        const int ea = (c.a.bits().sign_exponent & 0x7FFF);
        const int target = chance(0.5) ? uniform(-70, 3) : 0x7FFE + uniform(-3, 3);
        int eb = op == ExtendedOp::kMul ? target - ea + 16383 : ea - target + 16383;
        eb = std::clamp(eb, 0, 0x7FFE);
        u64 sig = op == ExtendedOp::kDiv && chance(0.3) ? kInteger : significand();
        if (eb == 0) sig >>= uniform(1, 63);
        c.b = make(chance(0.5), eb, sig);
      }
      break;
    case ExtendedOp::kCompare: {
      c.a = operand();
      const ExtendedBits b = c.a.bits();
      switch (uniform(0, 5)) {
        case 0: c.b = operand(); break;
        case 1: c.b = c.a; break;
        case 2:  // a neighbour
          c.b = Extended::from_bits({b.significand + static_cast<u64>(uniform(-1, 1)), b.sign_exponent});
          break;
        case 3:  // the other sign
          c.b = Extended::from_bits({b.significand, static_cast<std::uint16_t>(b.sign_exponent ^ 0x8000)});
          break;
        case 4: {  // a pseudo-denormal and the normal of the same value
          const bool negative = chance(0.5);
          const u64 sig = bits64() | kInteger;
          c.a = make(negative, 0, sig);
          c.b = make(negative, 1, sig);
          break;
        }
        default: c.b = near(c.a, 2); break;
      }
      if (chance(0.5)) std::swap(c.a, c.b);
      break;
    }
    case ExtendedOp::kWord: {
      const int kind = uniform(0, 99);
      if (kind < 10) c.a = operand();
      else if (kind < 40) c.a = near_integer(-2, 34);
      else if (kind < 60) c.a = near_integer(30, 34);
      else if (kind < 80) c.a = near_integer(60, 66);
      else c.a = near_integer(-2, 100);
      break;
    }
    case ExtendedOp::kTruncate: {
      const int kind = uniform(0, 99);
      if (kind < 10) c.a = operand();
      else if (kind < 50) c.a = near_integer(-2, 34);
      else if (kind < 80) c.a = near_integer(31, 33);
      else c.a = near_integer(-2, 100);
      break;
    }
    case ExtendedOp::kDigits: {
      const int kind = uniform(0, 99);
      if (kind < 3) c.a = make(chance(0.5), 0, bits64() | kInteger);  // pseudo-denormal
      else if (kind < 40) c.a = decimal_tie();
      else if (kind < 50) c.a = near_integer(50, 70);
      else c.a = finite();
      break;
    }
    case ExtendedOp::kParse: {
      const int kind = uniform(0, 99);
      if (kind < 25) {
        c.text = decimal_text();
      } else if (kind < 65) {
        c.text = midpoint_text();
      } else if (kind < 80) {
        // A number printed with 1 to 26 digits, as text converts back.
        char text[64];
        std::snprintf(text, sizeof text, "%.*Le", uniform(0, 25), to_x87(finite()));
        c.text = text;
      } else {
        c.text = syntax_text();
      }
      break;
    }
  }
  const bool arithmetic = op == ExtendedOp::kAdd || op == ExtendedOp::kSub ||
                          op == ExtendedOp::kMul || op == ExtendedOp::kDiv;
  if (arithmetic && chance(0.03)) {
    // Two NaNs: quiet or signalling, payloads small (so often alike) or not.
    for (Extended* x : {&c.a, &c.b}) {
      const u64 payload = chance(0.5) ? static_cast<u64>(uniform(1, 3)) : bits64() >> 2;
      *x = make(chance(0.5), 0x7FFF, kInteger | (chance(0.5) ? u64{1} << 62 : 0) | payload);
    }
  } else if (arithmetic && chance(0.04)) {
    // The operand with itself or with its negation: x - x, two NaNs alike
    // but for the sign.
    const ExtendedBits b = c.a.bits();
    const int flip = chance(0.5) ? 0x8000 : 0;
    c.b = Extended::from_bits({b.significand, static_cast<std::uint16_t>(b.sign_exponent ^ flip)});
  }
  return c;
}

DifferentialResult run_differential(ExtendedOp op, std::uint64_t cases, std::uint64_t seed,
                                    bool short_texts) {
  ExtendedCaseGenerator generator(seed, short_texts);
  DifferentialResult r;
  for (std::uint64_t i = 0; i < cases; ++i) {
    const ExtendedCase c = generator.next(op);
    const std::string ours = evaluate(c);
    const std::string x87 = x87_reference(c);
    ++r.cases;
    if (ours != x87) {
      ++r.mismatches;
      if (r.examples.size() < 10) r.examples.push_back(case_line(c, ours) + "  x87: " + x87);
    }
    if (op == ExtendedOp::kDigits && is_pseudo_denormal(c.a)) {
      ++r.pseudo_denormals;
      if (glibc_digits(c.a) != x87) ++r.glibc_raw_differs;
    }
  }
  return r;
}

void merge(DifferentialResult& total, const DifferentialResult& more) {
  total.cases += more.cases;
  total.mismatches += more.mismatches;
  for (const std::string& e : more.examples) {
    if (total.examples.size() < 10) total.examples.push_back(e);
  }
  total.pseudo_denormals += more.pseudo_denormals;
  total.glibc_raw_differs += more.glibc_raw_differs;
}

}  // namespace ddsvfo
