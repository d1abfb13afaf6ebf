#include "base/extended.h"

#include <bit>
#include <cstring>

namespace ddsvfo {

namespace {

// The object representation of a long double on x86-64: the ten bytes of the
// format followed by six bytes of padding.
struct LongDoubleRep {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  unsigned char padding[6];
};
static_assert(sizeof(LongDoubleRep) == sizeof(long double));

}  // namespace

ExtendedBits read_extended_bits(const std::uint8_t* bytes) {
  ExtendedBits bits{0, 0};
  for (int i = 7; i >= 0; --i) bits.significand = (bits.significand << 8) | bytes[i];
  bits.sign_exponent = static_cast<std::uint16_t>(bytes[8] | (bytes[9] << 8));
  return bits;
}

void write_extended_bits(ExtendedBits bits, std::uint8_t* bytes) {
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits.significand >> (8 * i));
  bytes[8] = static_cast<std::uint8_t>(bits.sign_exponent);
  bytes[9] = static_cast<std::uint8_t>(bits.sign_exponent >> 8);
}

long double extended_from_bits(ExtendedBits bits) {
  LongDoubleRep rep{bits.significand, bits.sign_exponent, {}};
  return std::bit_cast<long double>(rep);
}

ExtendedBits extended_to_bits(long double value) {
  const auto rep = std::bit_cast<LongDoubleRep>(value);
  return {rep.significand, rep.sign_exponent};
}

long double decode_extended(const std::uint8_t* bytes) {
  return extended_from_bits(read_extended_bits(bytes));
}

void encode_extended(long double value, std::uint8_t* bytes) {
  write_extended_bits(extended_to_bits(value), bytes);
}

bool is_finite_extended(ExtendedBits bits) {
  const unsigned exponent = bits.sign_exponent & 0x7FFFu;
  const bool integer_bit = (bits.significand >> 63) != 0;
  if (exponent == 0x7FFF) return false;        // infinities and NaNs, pseudo or not
  if (exponent == 0) return true;              // zero, denormal, pseudo-denormal
  return integer_bit;                          // a clear bit is an unnormal
}

}  // namespace ddsvfo
