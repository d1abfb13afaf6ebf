// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_image.h"

#include "base/coding.h"
#include "base/extended.h"

namespace ddsvfo {

namespace {

// Converts the settings record to and from its file image one field at a time, so struct padding
// never reaches the file. Both directions use this one set of byte positions and must stay in
// step. Neither checks a range: decoding hands on whatever number the bytes hold.
constexpr int kFrequencyAt = 0;
constexpr int kMultiplierAt = 16;
// The four 10-byte multipliers end here: 16 + 4 * 10.
constexpr int kOffsetAt = 56;
constexpr int kClockAt = 96;
constexpr int kSlowdownAt = 106;
constexpr int kMaskAt = 108;
constexpr int kPortAt = 109;
constexpr int kSelectedAt = 110;
constexpr int kExternalAt = 111;

}  // namespace

SettingsImage encode_settings(const VfoSettings& s) {
  SettingsImage image{};
  std::uint8_t* p = image.data();
  for (int i = 0; i < kVfoCount; ++i) {
    // The cast keeps the two's-complement bits, so -2 is stored as FE FF FF FF and decodes to -2
    // again.
    EncodeFixed32(p + kFrequencyAt + 4 * i, static_cast<std::uint32_t>(s.frequency[i]));
    s.multiplier[i].to_bytes(p + kMultiplierAt + kExtendedSize * i);
    s.offset[i].to_bytes(p + kOffsetAt + kExtendedSize * i);
  }
  s.dds_clock.to_bytes(p + kClockAt);
  EncodeFixed16(p + kSlowdownAt, s.slowdown);
  p[kMaskAt] = s.inversion_mask;
  p[kPortAt] = s.port_number;
  p[kSelectedAt] = s.selected_vfo;
  p[kExternalAt] = s.external_select ? 1 : 0;
  return image;
}

VfoSettings decode_settings(const SettingsImage& image) {
  VfoSettings s{};
  const std::uint8_t* p = image.data();
  for (int i = 0; i < kVfoCount; ++i) {
    s.frequency[i] = static_cast<std::int32_t>(DecodeFixed32(p + kFrequencyAt + 4 * i));
    s.multiplier[i] = Extended::from_bytes(p + kMultiplierAt + kExtendedSize * i);
    s.offset[i] = Extended::from_bytes(p + kOffsetAt + kExtendedSize * i);
  }
  s.dds_clock = Extended::from_bytes(p + kClockAt);
  s.slowdown = DecodeFixed16(p + kSlowdownAt);
  s.inversion_mask = p[kMaskAt];
  s.port_number = p[kPortAt];
  s.selected_vfo = p[kSelectedAt];
  s.external_select = p[kExternalAt] != 0;
  return s;
}

}  // namespace ddsvfo
