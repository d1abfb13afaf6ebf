#include "core/settings_image.h"

#include "base/extended.h"

namespace ddsvfo {

namespace {

constexpr int kFrequencyAt = 0;
constexpr int kMultiplierAt = 16;
constexpr int kOffsetAt = 56;
constexpr int kClockAt = 96;
constexpr int kSlowdownAt = 106;
constexpr int kMaskAt = 108;
constexpr int kPortAt = 109;
constexpr int kSelectedAt = 110;
constexpr int kExternalAt = 111;

void put_u32(std::uint32_t v, std::uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace

SettingsImage encode_settings(const VfoSettings& s) {
  SettingsImage image{};
  std::uint8_t* p = image.data();
  for (int i = 0; i < kVfoCount; ++i) {
    put_u32(static_cast<std::uint32_t>(s.frequency[i]), p + kFrequencyAt + 4 * i);
    encode_extended(s.multiplier[i], p + kMultiplierAt + kExtendedSize * i);
    encode_extended(s.offset[i], p + kOffsetAt + kExtendedSize * i);
  }
  encode_extended(s.dds_clock, p + kClockAt);
  p[kSlowdownAt] = static_cast<std::uint8_t>(s.slowdown);
  p[kSlowdownAt + 1] = static_cast<std::uint8_t>(s.slowdown >> 8);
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
    s.frequency[i] = static_cast<std::int32_t>(get_u32(p + kFrequencyAt + 4 * i));
    s.multiplier[i] = decode_extended(p + kMultiplierAt + kExtendedSize * i);
    s.offset[i] = decode_extended(p + kOffsetAt + kExtendedSize * i);
  }
  s.dds_clock = decode_extended(p + kClockAt);
  s.slowdown = static_cast<std::uint16_t>(p[kSlowdownAt] | (p[kSlowdownAt + 1] << 8));
  s.inversion_mask = p[kMaskAt];
  s.port_number = p[kPortAt];
  s.selected_vfo = p[kSelectedAt];
  s.external_select = p[kExternalAt] != 0;
  return s;
}

}  // namespace ddsvfo
