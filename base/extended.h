// The 80-bit extended real of the settings file: ten bytes, little-endian.
// Bytes 0-7 hold the 64-bit significand with its integer bit explicit
// (bit 63); bytes 8-9 hold the sign (bit 15) and the exponent biased by
// 16383 (bits 0-14). On x86-64 g++ this is exactly the layout of the first
// ten bytes of a `long double`, so all real arithmetic is done in it.
#ifndef DDSVFO_BASE_EXTENDED_H_
#define DDSVFO_BASE_EXTENDED_H_

#include <cstdint>
#include <limits>

namespace ddsvfo {

static_assert(std::numeric_limits<long double>::digits == 64,
              "ddsvfo needs the x87 80-bit extended format for long double");
static_assert(std::numeric_limits<long double>::is_iec559);

inline constexpr int kExtendedSize = 10;

// The format's two fields, as stored in the file.
struct ExtendedBits {
  std::uint64_t significand;  // bit 63 is the explicit integer bit
  std::uint16_t sign_exponent;
};

// Splits a 10-byte little-endian image into its fields, and back.
ExtendedBits read_extended_bits(const std::uint8_t* bytes);
void write_extended_bits(ExtendedBits bits, std::uint8_t* bytes);

// Converts between the fields and a long double, bit for bit: every pattern,
// NaNs and the ones the x87 calls invalid included, survives a round trip.
long double extended_from_bits(ExtendedBits bits);
ExtendedBits extended_to_bits(long double value);

// Convenience: a real from ten file bytes, and a real into ten file bytes.
long double decode_extended(const std::uint8_t* bytes);
void encode_extended(long double value, std::uint8_t* bytes);

// True for the patterns the x87 computes with as ordinary numbers: zeros,
// normal numbers and denormals (pseudo-denormals included). False for NaNs,
// infinities and the patterns the x87 rejects as invalid operands: unnormals
// (integer bit clear, exponent not zero), pseudo-NaNs and pseudo-infinities.
bool is_finite_extended(ExtendedBits bits);

}  // namespace ddsvfo

#endif  // DDSVFO_BASE_EXTENDED_H_
