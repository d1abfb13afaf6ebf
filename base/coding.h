// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-width little-endian integers in byte buffers, byte by byte, whatever
// the machine's own byte order: the one way the settings file's fields are
// written and read.
#ifndef DDSVFO_BASE_CODING_H_
#define DDSVFO_BASE_CODING_H_

#include <cstdint>

namespace ddsvfo {

// REQUIRES: `dst` has room for 2, 4 or 8 bytes.
constexpr void EncodeFixed16(std::uint8_t* dst, std::uint16_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void EncodeFixed32(std::uint8_t* dst, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) dst[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Written out byte by byte rather than as a loop, which the compiler would
// keep as a loop: like this it makes one load or store of the word (with a
// byte swap on a big-endian machine).
constexpr void EncodeFixed64(std::uint8_t* dst, std::uint64_t value) {
  dst[0] = static_cast<std::uint8_t>(value);
  dst[1] = static_cast<std::uint8_t>(value >> 8);
  dst[2] = static_cast<std::uint8_t>(value >> 16);
  dst[3] = static_cast<std::uint8_t>(value >> 24);
  dst[4] = static_cast<std::uint8_t>(value >> 32);
  dst[5] = static_cast<std::uint8_t>(value >> 40);
  dst[6] = static_cast<std::uint8_t>(value >> 48);
  dst[7] = static_cast<std::uint8_t>(value >> 56);
}

// REQUIRES: `src` holds 2, 4 or 8 readable bytes.
constexpr std::uint16_t DecodeFixed16(const std::uint8_t* src) {
  return static_cast<std::uint16_t>(src[0] | (src[1] << 8));
}

constexpr std::uint32_t DecodeFixed32(const std::uint8_t* src) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | src[i];
  return value;
}

constexpr std::uint64_t DecodeFixed64(const std::uint8_t* src) {
  using u64 = std::uint64_t;
  return u64{src[0]} | (u64{src[1]} << 8) | (u64{src[2]} << 16) | (u64{src[3]} << 24) |
         (u64{src[4]} << 32) | (u64{src[5]} << 40) | (u64{src[6]} << 48) | (u64{src[7]} << 56);
}

}  // namespace ddsvfo

#endif  // DDSVFO_BASE_CODING_H_
