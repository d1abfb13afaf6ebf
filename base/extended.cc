#include "base/extended.h"

#include <bit>
#include <cstring>

#include "base/coding.h"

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
  return {DecodeFixed64(bytes), DecodeFixed16(bytes + 8)};
}

void write_extended_bits(ExtendedBits bits, std::uint8_t* bytes) {
  EncodeFixed64(bytes, bits.significand);
  EncodeFixed16(bytes + 8, bits.sign_exponent);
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
