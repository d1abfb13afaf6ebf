// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_image.h"

#include <gtest/gtest.h>

#include "base/extended.h"
#include "core/settings.h"
#include "core/station.h"
#include "testing/settings_testdata.h"

namespace ddsvfo {
namespace {

// Pins the settings image to exact bytes, since other readers of the file depend on them. The
// tests compare the defaults with a stored image, look up single fields at literal offsets rather
// than through the encoder's constants, and send unusual bytes through decoding and back.
TEST(SettingsImage, DefaultsEncodeToTheDosBytes) {
  EXPECT_EQ(encode_settings(default_settings()), kDefaultImage);
}

TEST(SettingsImage, InstallDefaultsOverwritesEverything) {
  SettingsImage junk;
  // Gives the fields junk values, so one that install_defaults() left alone would show up in the
  // comparison.
  junk.fill(0xA5);
  Station station;
  station.settings = decode_settings(junk);
  station.install_defaults();
  EXPECT_EQ(encode_settings(station.settings), kDefaultImage);
  EXPECT_TRUE(station.defaults_installed);
}

TEST(SettingsImage, FieldsSitAtTheirOffsets) {
  VfoSettings s = default_settings();
  s.frequency[3] = -2;
  s.multiplier[2] = Extended(1);
  s.offset[1] = Extended(-1);
  s.dds_clock = Extended(25'000'000);
  s.slowdown = 0xBEEF;
  s.inversion_mask = 0x3F;
  s.port_number = 3;
  s.selected_vfo = 2;
  s.external_select = true;
  const SettingsImage image = encode_settings(s);
  // frequency[3] starts at 4 * 3 = 12, and -2 is FE FF FF FF with the low byte first.
  EXPECT_EQ(image[12], 0xFE);
  EXPECT_EQ(image[15], 0xFF);
  // multiplier[2] starts at 16 + 2 * 10 = 36. The value 1 has only the top significand bit set, in
  // byte 7, and the exponent 0x3FFF in bytes 8 and 9.
  EXPECT_EQ(image[36 + 7], 0x80);
  EXPECT_EQ(image[36 + 9], 0x3F);
  EXPECT_EQ(image[66 + 8], 0xFF);  // sign bit of offset B
  EXPECT_EQ(image[66 + 9], 0xBF);
  EXPECT_EQ(image[106], 0xEF);
  EXPECT_EQ(image[107], 0xBE);
  EXPECT_EQ(image[108], 0x3F);
  EXPECT_EQ(image[109], 3);
  EXPECT_EQ(image[110], 2);
  EXPECT_EQ(image[111], 1);
}

TEST(SettingsImage, AnyNonZeroSelectionByteReadsTrueAndIsWrittenAsOne) {
  SettingsImage image = kDefaultImage;
  // Bit 0 is clear here, so a decoder that looked only at that bit would read false.
  image[111] = 0x80;
  const VfoSettings s = decode_settings(image);
  EXPECT_TRUE(s.external_select);
  EXPECT_EQ(encode_settings(s)[111], 1);
}

TEST(SettingsImage, UnusualRealsRoundTripBitForBit) {
  SettingsImage image = kDefaultImage;
  const std::uint8_t patterns[][10] = {
      {0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00},          // smallest denormal
      {0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80},             // -0
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F},  // largest finite
      {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF},             // a quiet NaN
      {0x12, 0x34, 0, 0, 0, 0, 0, 0x40, 0x00, 0x40},       // an unnormal
      {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F},             // +infinity
  };
  for (const auto& p : patterns) {
    std::copy(std::begin(p), std::end(p), image.begin() + 56);
    // Compares bytes, not numbers, because a NaN never equals itself and -0 equals +0.
    EXPECT_EQ(encode_settings(decode_settings(image)), image);
  }
}

}  // namespace
}  // namespace ddsvfo
