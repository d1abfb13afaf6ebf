// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/extended.h"

#include <gmp.h>
#include <mpfr.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/extended_internal.h"

namespace ddsvfo {

namespace {

constexpr mpfr_prec_t kPrecision = 64;
constexpr int kBias = 16383;
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint16_t kExponentMask = 0x7FFF;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr ExtendedBits kDefaultNaN = {0xC000000000000000u, 0xFFFF};

// MPFR writes a number as 0.1bbb... x 2^e. In those terms the format's
// largest finite numbers have e = 16384 and its smallest denormal, 2^-16445,
// has e = -16444; with this range, mpfr_subnormalize rounds a result to the
// bits a denormal has left, as the x87 does.
constexpr mpfr_exp_t kEmax = 16384;
constexpr mpfr_exp_t kEmin = -16444;

// MPFR's exponent range is its own (thread-local) state; every operation
// sets it rather than trust that nothing else changed it.
void use_extended_range() {
  mpfr_set_emin(kEmin);
  mpfr_set_emax(kEmax);
}

static_assert(GMP_NAIL_BITS == 0);
static_assert(GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32);
constexpr int kLimbs = 64 / GMP_NUMB_BITS;

// A 64-bit MPFR number whose significand lives inside it, not on the heap.
// MPFR keeps the significand left-aligned in its limbs, least significant
// limb first, so a normalised 64-bit significand is exactly its limbs.
class Real {
 public:
  Real() {
    mpfr_custom_init(limbs_, kPrecision);
    mpfr_custom_init_set(x_, MPFR_NAN_KIND, 0, kPrecision, limbs_);
  }
  // REQUIRES: v.is_finite() or v.is_infinity().
  explicit Real(Extended v) {
    const ExtendedBits b = v.bits();
    const int sign = (b.sign_exponent & kSignBit) ? -1 : 1;
    int exponent = b.sign_exponent & kExponentMask;
    std::uint64_t significand = b.significand;
    if (exponent == kExponentMask) {
      mpfr_custom_init_set(x_, sign * MPFR_INF_KIND, 0, kPrecision, limbs_);
      return;
    }
    if (significand == 0) {
      mpfr_custom_init_set(x_, sign * MPFR_ZERO_KIND, 0, kPrecision, limbs_);
      return;
    }
    // A denormal, and a pseudo-denormal too, has the value it would have
    // with exponent 1.
    if (exponent == 0) exponent = 1;
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    for (int i = 0; i < kLimbs; ++i) {
      limbs_[i] = static_cast<mp_limb_t>(significand >> (i * GMP_NUMB_BITS));
    }
    mpfr_custom_init_set(x_, sign * MPFR_REGULAR_KIND, exponent - kBias + 1 - shift, kPrecision,
                         limbs_);
  }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;

  mpfr_ptr get() { return x_; }

  // REQUIRES: the value is within the extended range and, below the normal
  // numbers, already rounded by mpfr_subnormalize.
  Extended to_extended() const {
    const std::uint16_t sign = mpfr_signbit(x_) ? kSignBit : 0;
    switch (std::abs(mpfr_custom_get_kind(x_))) {
      case MPFR_NAN_KIND:
        return Extended::from_bits(kDefaultNaN);
      case MPFR_INF_KIND:
        return Extended::from_bits({kIntegerBit, static_cast<std::uint16_t>(sign | kExponentMask)});
      case MPFR_ZERO_KIND:
        return Extended::from_bits({0, sign});
      default:
        break;
    }
    std::uint64_t significand = 0;
    for (int i = 0; i < kLimbs; ++i) {
      significand |= static_cast<std::uint64_t>(limbs_[i]) << (i * GMP_NUMB_BITS);
    }
    long exponent = mpfr_custom_get_exp(x_) + kBias - 1;
    if (exponent <= 0) {
      // A denormal: the bits shifted out are zero after the subnormal rounding.
      significand >>= 1 - exponent;
      exponent = 0;
    }
    return Extended::from_bits({significand, static_cast<std::uint16_t>(sign | exponent)});
  }

 private:
  mp_limb_t limbs_[kLimbs];
  mpfr_t x_;
};

bool is_operand(Extended x) { return x.is_finite() || x.is_infinity(); }

// A NaN the x87 propagates: all exponent bits, integer bit set, a fraction.
bool is_real_nan(Extended x) {
  const ExtendedBits b = x.bits();
  return (b.sign_exponent & kExponentMask) == kExponentMask && (b.significand & kIntegerBit) &&
         (b.significand & ~kIntegerBit);
}

// The result of an arithmetic operation with at least one operand that
// is_nan(), by the x87's rules: an invalid operand (unnormal, pseudo-NaN,
// pseudo-infinity) gives the default NaN; otherwise the NaN operand, made
// quiet; of two NaNs the one with the larger significand (so a quiet one
// before a signalling one), the positive one when only the signs differ.
Extended nan_result(Extended a, Extended b) {
  if (!is_operand(a) && !is_real_nan(a)) return Extended::from_bits(kDefaultNaN);
  if (!is_operand(b) && !is_real_nan(b)) return Extended::from_bits(kDefaultNaN);
  const ExtendedBits x = a.bits(), y = b.bits();
  ExtendedBits pick;
  if (!is_real_nan(b)) {
    pick = x;
  } else if (!is_real_nan(a)) {
    pick = y;
  } else if (x.significand != y.significand) {
    pick = x.significand > y.significand ? x : y;
  } else {
    pick = (x.sign_exponent & kSignBit) ? y : x;
  }
  pick.significand |= kQuietBit;
  return Extended::from_bits(pick);
}

using MpfrOperation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

Extended arithmetic(Extended a, Extended b, MpfrOperation operation) {
  if (!is_operand(a) || !is_operand(b)) return nan_result(a, b);
  use_extended_range();
  Real x(a), y(b), result;
  const int ternary = operation(result.get(), x.get(), y.get(), MPFR_RNDN);
  mpfr_subnormalize(result.get(), ternary, MPFR_RNDN);
  return result.to_extended();
}

// |x| of an operand (is_finite() or is_infinity()) as a key that orders as
// the magnitudes do: the exponent, 1 for the zeros and denormals (whose
// significands have the scale of exponent 1), then the significand. The
// infinities come after the largest finite numbers by their exponent.
std::pair<unsigned, std::uint64_t> magnitude_key(ExtendedBits b) {
  const unsigned exponent = b.sign_exponent & kExponentMask;
  return {exponent == 0 ? 1u : exponent, b.significand};
}

// The integer paths of the common case. A normal number is significand x
// 2^(exponent - kBias - 63) with the integer bit set; a result is exact in
// 128 bits (or as good as exact, see below) and then rounded once to 64,
// as MPFR rounds it, which is only the x87's rounding while the result
// stays among the normal numbers: results that round to a denormal or
// overflow, and every operand that is not a normal number or a zero, are
// left to MPFR.

bool is_normal(ExtendedBits b) {
  const unsigned exponent = b.sign_exponent & kExponentMask;
  return exponent != 0 && exponent != kExponentMask && (b.significand & kIntegerBit);
}

bool is_zero(ExtendedBits b) { return (b.sign_exponent & kExponentMask) == 0 && b.significand == 0; }

int exponent_of(ExtendedBits b) { return b.sign_exponent & kExponentMask; }

// 128 bits, high and low words.
struct Wide {
  std::uint64_t high, low;
};

Wide multiply_wide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  // Four 32 x 32-bit products (32-bit Arm has no 128-bit type).
  constexpr std::uint64_t kLow32 = 0xFFFFFFFFu;
  const std::uint64_t a0 = a & kLow32, a1 = a >> 32, b0 = b & kLow32, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & kLow32)};
#endif
}

// (high + low / 2^64) x 2^(exponent - kBias - 63), the integer bit set in
// `high`, rounded to nearest, ties to even, to the 64 bits of `high`; false
// if the result is not a normal number.
bool round_normal(std::uint16_t sign, int exponent, std::uint64_t high, std::uint64_t low,
                  Extended& result) {
  if (exponent < 1) return false;  // a denormal rounds at a higher bit
  if (low > kIntegerBit || (low == kIntegerBit && (high & 1))) {
    if (++high == 0) {  // all ones rounded up: the next power of two
      high = kIntegerBit;
      ++exponent;
    }
  }
  if (exponent >= static_cast<int>(kExponentMask)) return false;  // overflow
  result = Extended::from_bits({high, static_cast<std::uint16_t>(sign | exponent)});
  return true;
}

bool fast_sum(ExtendedBits x, ExtendedBits y, Extended& result) {
  const bool x_normal = is_normal(x), y_normal = is_normal(y);
  if (x_normal && is_zero(y)) {
    result = Extended::from_bits(x);
    return true;
  }
  if (y_normal && is_zero(x)) {
    result = Extended::from_bits(y);
    return true;
  }
  if (!x_normal || !y_normal) return false;
  if (magnitude_key(x) < magnitude_key(y)) std::swap(x, y);
  // |x| >= |y|: the result has x's sign.
  const auto sign = static_cast<std::uint16_t>(x.sign_exponent & kSignBit);
  const int shift = exponent_of(x) - exponent_of(y);
  // y aligned to x's significand, which is the high word; bits shifted out
  // beyond the low word leave a 1 in its lowest bit instead. The result
  // rounds at bit 63 of the low word or above (a subtraction with bits
  // shifted out moves left by one place at most), where every value
  // strictly between two even multiples of that lowest bit rounds alike.
  std::uint64_t y_high = 0, y_low = 0;
  const std::uint64_t m = y.significand;
  if (shift == 0) {
    y_high = m;
  } else if (shift < 64) {
    y_high = m >> shift;
    y_low = m << (64 - shift);
  } else if (shift == 64) {
    y_low = m;
  } else if (shift < 128) {
    y_low = (m >> (shift - 64)) | ((m << (128 - shift)) != 0 ? 1 : 0);
  } else {
    y_low = 1;
  }
  int exponent = exponent_of(x);
  std::uint64_t high, low;
  if (((x.sign_exponent ^ y.sign_exponent) & kSignBit) == 0) {
    high = x.significand + y_high;
    low = y_low;
    if (high < y_high) {
      // The carry: one place right. A carry needs y_high, so y was shifted
      // by less than 64 and the bit dropped is a 0.
      low = (low >> 1) | (high << 63);
      high = (high >> 1) | kIntegerBit;
      ++exponent;
    }
  } else {
    high = x.significand - y_high - (y_low != 0 ? 1 : 0);
    low = 0 - y_low;
    // An exact zero takes its sign from the rounding mode's rule: MPFR's.
    if (high == 0 && low == 0) return false;
    const int lead = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
    if (lead >= 64) {
      high = low << (lead - 64);
      low = 0;
    } else if (lead > 0) {
      high = (high << lead) | (low >> (64 - lead));
      low <<= lead;
    }
    exponent -= lead;
  }
  return round_normal(sign, exponent, high, low, result);
}

bool fast_product(ExtendedBits x, ExtendedBits y, Extended& result) {
  const auto sign = static_cast<std::uint16_t>((x.sign_exponent ^ y.sign_exponent) & kSignBit);
  const bool x_normal = is_normal(x), y_normal = is_normal(y);
  if ((x_normal && is_zero(y)) || (y_normal && is_zero(x))) {
    result = Extended::from_bits({0, sign});
    return true;
  }
  if (!x_normal || !y_normal) return false;
  Wide p = multiply_wide(x.significand, y.significand);
  // Two integer bits make a product of 2^126 or more: bit 127 or bit 126.
  int exponent = exponent_of(x) + exponent_of(y) - kBias + 1;
  if ((p.high & kIntegerBit) == 0) {
    p.high = (p.high << 1) | (p.low >> 63);
    p.low <<= 1;
    --exponent;
  }
  return round_normal(sign, exponent, p.high, p.low, result);
}

// A zero by a normal number, and a normal number by a power of two only:
// the significand as it is, the exponents apart.
bool fast_quotient(ExtendedBits x, ExtendedBits y, Extended& result) {
  const auto sign = static_cast<std::uint16_t>((x.sign_exponent ^ y.sign_exponent) & kSignBit);
  if (!is_normal(y)) return false;
  if (is_zero(x)) {
    result = Extended::from_bits({0, sign});
    return true;
  }
  if (!is_normal(x) || y.significand != kIntegerBit) return false;
  const int exponent = exponent_of(x) - exponent_of(y) + kBias;
  if (exponent < 1 || exponent >= static_cast<int>(kExponentMask)) return false;
  result = Extended::from_bits({x.significand, static_cast<std::uint16_t>(sign | exponent)});
  return true;
}

// The magnitude of a finite value as an integer significand times a power
// of two: |x| = significand x 2^exponent.
struct Scaled {
  std::uint64_t significand;
  int exponent;
};

Scaled scaled(Extended x) {
  const ExtendedBits b = x.bits();
  const int biased = b.sign_exponent & kExponentMask;
  return {b.significand, (biased == 0 ? 1 : biased) - kBias - 63};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr long kMaxDecimalExponent = 4998;

// Whether `text` is in the decimal syntax; `digits` tells whether the
// mantissa has any digit (".", "-." have none and read as zero).
bool decimal_syntax(std::string_view text, bool& digits) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  digits = false;
  bool point = false;
  while (i < text.size() && is_digit(text[i])) ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, digits = true;
  }
  if (!digits && !point) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    // The bound is the same on both sides, so the sign does not matter here.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !is_digit(text[i])) return false;
    long exponent = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // Saturates: anything past the bound fails alike.
      if (exponent <= kMaxDecimalExponent) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > kMaxDecimalExponent) return false;
  }
  return i == text.size();
}

}  // namespace

Extended Extended::decimal(std::string_view text) {
  Extended value;
  if (!parse_extended(text, value)) std::abort();
  return value;
}

namespace extended_internal {

Extended mpfr_add(Extended a, Extended b) { return arithmetic(a, b, ::mpfr_add); }
Extended mpfr_subtract(Extended a, Extended b) { return arithmetic(a, b, ::mpfr_sub); }
Extended mpfr_multiply(Extended a, Extended b) { return arithmetic(a, b, ::mpfr_mul); }
Extended mpfr_divide(Extended a, Extended b) { return arithmetic(a, b, ::mpfr_div); }

std::partial_ordering mpfr_compare(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
  use_extended_range();
  Real x(a), y(b);
  const int c = mpfr_cmp(x.get(), y.get());
  return c < 0 ? std::partial_ordering::less
         : c > 0 ? std::partial_ordering::greater
                 : std::partial_ordering::equivalent;
}

bool fast_add(Extended a, Extended b, Extended& result) { return fast_sum(a.bits(), b.bits(), result); }

bool fast_subtract(Extended a, Extended b, Extended& result) {
  ExtendedBits y = b.bits();
  y.sign_exponent ^= kSignBit;
  return fast_sum(a.bits(), y, result);
}

bool fast_multiply(Extended a, Extended b, Extended& result) {
  return fast_product(a.bits(), b.bits(), result);
}

bool fast_divide(Extended a, Extended b, Extended& result) {
  return fast_quotient(a.bits(), b.bits(), result);
}

}  // namespace extended_internal

Extended operator+(Extended a, Extended b) {
  Extended result;
  return extended_internal::fast_add(a, b, result) ? result : extended_internal::mpfr_add(a, b);
}

Extended operator-(Extended a, Extended b) {
  Extended result;
  return extended_internal::fast_subtract(a, b, result) ? result
                                                        : extended_internal::mpfr_subtract(a, b);
}

Extended operator*(Extended a, Extended b) {
  Extended result;
  return extended_internal::fast_multiply(a, b, result) ? result
                                                        : extended_internal::mpfr_multiply(a, b);
}

Extended operator/(Extended a, Extended b) {
  Extended result;
  return extended_internal::fast_divide(a, b, result) ? result : extended_internal::mpfr_divide(a, b);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
  if (a.is_nan() || b.is_nan()) return std::partial_ordering::unordered;
  const ExtendedBits x = a.bits(), y = b.bits();
  // Of the operands only the zeros have a significand of 0; they have no
  // sign here.
  const bool x_negative = (x.sign_exponent & kSignBit) && x.significand != 0;
  const bool y_negative = (y.sign_exponent & kSignBit) && y.significand != 0;
  if (x_negative != y_negative) {
    return x_negative ? std::partial_ordering::less : std::partial_ordering::greater;
  }
  const std::strong_ordering magnitudes = magnitude_key(x) <=> magnitude_key(y);
  return x_negative ? 0 <=> magnitudes : magnitudes;
}

bool operator==(Extended a, Extended b) { return (a <=> b) == 0; }

std::int32_t round_to_word(Extended x) {
  if (!x.is_finite()) return 0;
  const Scaled s = scaled(x);
  std::uint32_t low;  // of the magnitude, rounded
  if (s.exponent >= 32 || s.significand == 0) {
    low = 0;  // a multiple of 2^32
  } else if (s.exponent >= 0) {
    low = static_cast<std::uint32_t>(s.significand << s.exponent);
  } else if (s.exponent < -64) {
    low = 0;  // below a half
  } else {
    const int drop = -s.exponent;
    const std::uint64_t whole = drop == 64 ? 0 : s.significand >> drop;
    const std::uint64_t rest =
        drop == 64 ? s.significand : s.significand & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    std::uint64_t rounded = whole;
    if (rest > half || (rest == half && (whole & 1))) ++rounded;
    low = static_cast<std::uint32_t>(rounded);
  }
  if (x.signbit()) low = 0u - low;
  return static_cast<std::int32_t>(low);
}

std::int32_t truncate_to_int32(Extended x) {
  if (x.is_nan()) return 0;
  if (x.is_infinity()) return x.signbit() ? INT32_MIN : INT32_MAX;
  const Scaled s = scaled(x);
  // The truncated magnitude, held at 2^32 when it is more.
  std::uint64_t magnitude;
  if (s.significand == 0 || s.exponent <= -64) {
    magnitude = 0;
  } else if (s.exponent < 0) {
    magnitude = s.significand >> -s.exponent;
  } else if (s.exponent >= 32 || (s.significand >> (32 - s.exponent)) != 0) {
    magnitude = std::uint64_t{1} << 32;
  } else {
    magnitude = s.significand << s.exponent;
  }
  if (x.signbit()) {
    return magnitude >= (std::uint64_t{1} << 31)
               ? INT32_MIN
               : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  return magnitude >= INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(magnitude);
}

bool parse_extended(std::string_view text, Extended& value) {
  value = Extended();
  bool digits = false;
  if (!decimal_syntax(text, digits)) return false;
  if (!digits) {
    if (text[0] == '-') value = Extended::from_bits({0, kSignBit});
    return true;
  }
  // The syntax is checked; MPFR only does the correctly rounded conversion,
  // and it reads every text that passed (its own syntax is wider).
  const std::string checked(text);
  use_extended_range();
  Real result;
  char* end = nullptr;
  const int ternary = mpfr_strtofr(result.get(), checked.c_str(), &end, 10, MPFR_RNDN);
  if (end != checked.c_str() + checked.size()) return false;
  mpfr_subnormalize(result.get(), ternary, MPFR_RNDN);
  if (mpfr_inf_p(result.get())) return false;
  value = result.to_extended();
  return true;
}

ExtendedDecimal to_decimal(Extended x) {
  ExtendedDecimal d;
  const ExtendedBits b = x.bits();
  if (b.significand == 0) {
    for (char& c : d.digits) c = '0';
    d.exponent = 0;
    return d;
  }
  use_extended_range();
  const auto unsigned_exponent = static_cast<std::uint16_t>(b.sign_exponent & kExponentMask);
  Real magnitude(Extended::from_bits({b.significand, unsigned_exponent}));
  char text[kDecimalDigits + 2];
  mpfr_exp_t exponent = 0;
  mpfr_get_str(text, &exponent, 10, kDecimalDigits, magnitude.get(), MPFR_RNDN);
  for (int i = 0; i < kDecimalDigits; ++i) d.digits[i] = text[i];
  // MPFR's digits are 0.d0d1... x 10^exponent.
  d.exponent = static_cast<int>(exponent - 1);
  return d;
}

}  // namespace ddsvfo
