// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/coding.h"

#include <gtest/gtest.h>

#include <array>

namespace ddsvfo {
namespace {

TEST(Coding, EncodingOutputIsLittleEndian) {
  std::array<std::uint8_t, 8> buffer{};
  // 0x03E8 puts its low byte, 0xE8, first.
  EncodeFixed16(buffer.data(), 0x03E8);
  EXPECT_EQ(buffer[0], 0xE8);
  EXPECT_EQ(buffer[1], 0x03);
  EncodeFixed32(buffer.data(), 0x04030201u);
  // The four zeros at the end show that the 32-bit form leaves bytes 4 to 7 alone.
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 0, 0, 0, 0}));
  // Only bit 63 is set, so the 1, 2, 3, 4 left from before must become zeros.
  EncodeFixed64(buffer.data(), 0x8000000000000000u);
  EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{0, 0, 0, 0, 0, 0, 0, 0x80}));
}

TEST(Coding, DecodesWhatItEncodes) {
  const std::uint64_t kValues[] = {0, 1, 0xFF, 0x1234, 0x80000000u, 0xFFFFFFFFu,
                                   0x0123456789ABCDEFu, ~std::uint64_t{0}};
  std::array<std::uint8_t, 8> buffer{};
  for (std::uint64_t v : kValues) {
    // The narrower forms test the low bits only: 0x0123456789ABCDEF becomes 0xCDEF here and
    // 0x89ABCDEF in the 32-bit form.
    EncodeFixed16(buffer.data(), static_cast<std::uint16_t>(v));
    EXPECT_EQ(DecodeFixed16(buffer.data()), static_cast<std::uint16_t>(v));
    EncodeFixed32(buffer.data(), static_cast<std::uint32_t>(v));
    EXPECT_EQ(DecodeFixed32(buffer.data()), static_cast<std::uint32_t>(v));
    EncodeFixed64(buffer.data(), v);
    EXPECT_EQ(DecodeFixed64(buffer.data()), v);
  }
}

}  // namespace
}  // namespace ddsvfo
