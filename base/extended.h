// SPDX-License-Identifier: GPL-3.0-or-later
// The 80-bit extended real of the settings file and of all the program's real
// arithmetic, the same on every machine whatever its own floating point.
//
// A value is its ten bytes, little-endian: bytes 0-7 hold the 64-bit
// significand with its integer bit explicit (bit 63); bytes 8-9 hold the
// sign (bit 15) and the exponent biased by 16383 (bits 0-14). Every pattern
// a file holds (NaN payloads, denormals, the patterns the x87 calls invalid)
// is kept as it is until an operation replaces it.
//
// The operations are those of an x87 unit with its default control word:
// each result is rounded to nearest, ties to even, to a 64-bit significand
// within the format's exponent range, denormals included; underflow and
// inexact results are silent. NaN operands propagate as the x87 propagates
// them, and an invalid operation gives the x87's default NaN (sign set,
// significand C000000000000000).
#ifndef DDSVFO_BASE_EXTENDED_H_
#define DDSVFO_BASE_EXTENDED_H_

#include <array>
#include <compare>
#include <cstdint>
#include <string_view>

#include "base/coding.h"

namespace ddsvfo {

inline constexpr int kExtendedSize = 10;

// The format's two fields.
struct ExtendedBits {
  std::uint64_t significand;  // bit 63 is the explicit integer bit
  std::uint16_t sign_exponent;
};

class Extended {
 public:
  // +0, ten zero bytes.
  constexpr Extended() = default;

  // The integer, exactly (0 gives +0).
  explicit constexpr Extended(std::int32_t value);

  // No other type converts: a binary floating-point literal is not the
  // extended value its text names, and wider integers would not be exact.
  template <typename T>
  Extended(T) = delete;

  static constexpr Extended from_bits(ExtendedBits bits) {
    Extended x;
    EncodeFixed64(x.bytes_.data(), bits.significand);
    EncodeFixed16(x.bytes_.data() + 8, bits.sign_exponent);
    return x;
  }
  constexpr ExtendedBits bits() const {
    return {DecodeFixed64(bytes_.data()), DecodeFixed16(bytes_.data() + 8)};
  }

  // The ten bytes of the file, unchanged both ways.
  // REQUIRES: `bytes` holds (has room for) kExtendedSize bytes.
  static constexpr Extended from_bytes(const std::uint8_t* bytes) {
    Extended x;
    for (int i = 0; i < kExtendedSize; ++i) x.bytes_[i] = bytes[i];
    return x;
  }
  constexpr void to_bytes(std::uint8_t* bytes) const {
    for (int i = 0; i < kExtendedSize; ++i) bytes[i] = bytes_[i];
  }

  // A constant of the program written in decimal: the nearest extended.
  // REQUIRES: `text` is accepted by parse_extended (aborts otherwise).
  static Extended decimal(std::string_view text);

  // True for the patterns the x87 computes with as ordinary numbers: zeros,
  // normal numbers and denormals, pseudo-denormals (exponent 0, integer bit
  // set) included, which count as the value they would have with exponent 1.
  constexpr bool is_finite() const;
  // Only the true infinities: all exponent bits and the integer bit alone.
  constexpr bool is_infinity() const;
  // Everything else: the NaNs and the patterns the x87 rejects as invalid
  // operands (unnormals, pseudo-NaNs, pseudo-infinities), which make every
  // operation invalid and compare unordered, as a NaN does.
  constexpr bool is_nan() const { return !is_finite() && !is_infinity(); }
  // The sign bit, also of zeros and NaNs.
  constexpr bool signbit() const { return (bytes_[9] & 0x80) != 0; }

  // The same ten bytes: unlike ==, +0 and -0 differ and a NaN matches its
  // own pattern. What a result computed from the value may be keyed by.
  friend constexpr bool same_bits(Extended a, Extended b) { return a.bytes_ == b.bytes_; }

 private:
  std::array<std::uint8_t, kExtendedSize> bytes_{};
};

constexpr Extended::Extended(std::int32_t value) {
  if (value == 0) return;
  const bool negative = value < 0;
  std::uint64_t magnitude = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  if (negative) magnitude = 0u - magnitude;
  int shift = 0;
  while ((magnitude >> 63) == 0) magnitude <<= 1, ++shift;
  const int exponent = 16383 + 63 - shift;
  *this = from_bits({magnitude, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent)});
}

constexpr bool Extended::is_finite() const {
  const ExtendedBits b = bits();
  const unsigned exponent = b.sign_exponent & 0x7FFFu;
  if (exponent == 0x7FFF) return false;  // infinities and NaNs, pseudo or not
  if (exponent == 0) return true;        // zero, denormal, pseudo-denormal
  return (b.significand >> 63) != 0;     // a clear integer bit is an unnormal
}

constexpr bool Extended::is_infinity() const {
  const ExtendedBits b = bits();
  return (b.sign_exponent & 0x7FFFu) == 0x7FFF && b.significand == (std::uint64_t{1} << 63);
}

// One rounded operation each.
Extended operator+(Extended a, Extended b);
Extended operator-(Extended a, Extended b);
Extended operator*(Extended a, Extended b);
Extended operator/(Extended a, Extended b);

// By value, as the x87 compares: -0 equals +0, a pseudo-denormal equals the
// normal number of the same value, and is_nan() values are unordered (equal
// to nothing, themselves included).
bool operator==(Extended a, Extended b);
std::partial_ordering operator<=>(Extended a, Extended b);

// The value rounded to an integer, to nearest with ties to even, reduced
// modulo 2^32 and read as two's complement: a word beyond 32 bits keeps its
// low 32 bits, a negative word is its two's-complement pattern. A value that
// is not finite gives 0.
std::int32_t round_to_word(Extended x);

// The value truncated toward zero; at or beyond either end of the int32
// range it is held at that end (infinities included). NaNs give 0.
std::int32_t truncate_to_int32(Extended x);

// The decimal syntax of the operator's entries: optional sign; digits,
// optionally '.' and digits, at least one digit or the point ("." reads 0);
// optionally 'E' or 'e', an optional sign and at least one digit, the
// exponent within -4998..4998. The whole text must match, so a blank fails.
// The value is the extended nearest to the decimal (ties to even), denormal
// or zero when it underflows (silently); overflow fails. On failure `value`
// is set to +0.
[[nodiscard]] bool parse_extended(std::string_view text, Extended& value);

// |x| correctly rounded (to nearest, ties to even) to 18 significant
// decimal digits: |x| = d0.d1...d17 x 10^exponent, d0 not '0' unless x is a
// zero (then every digit is '0' and the exponent 0). A pseudo-denormal gives
// the digits of the value the x87 computes with, that of exponent 1 (where
// glibc's printf of the same pattern would drop the integer bit).
// REQUIRES: x.is_finite().
inline constexpr int kDecimalDigits = 18;
struct ExtendedDecimal {
  char digits[kDecimalDigits];
  int exponent;
};
ExtendedDecimal to_decimal(Extended x);

}  // namespace ddsvfo

#endif  // DDSVFO_BASE_EXTENDED_H_
