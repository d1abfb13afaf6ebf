// SPDX-License-Identifier: GPL-3.0-or-later
// The 112-byte image of VfoSettings: the whole content of the settings file,
// shared byte for byte with the DOS program. Fields in this order, with
// nothing before, between or after them; integers little-endian.
//
//   offset size field
//        0   16 frequency[0..3]     signed 32-bit each, Hz
//       16   40 multiplier[0..3]    10-byte extended each
//       56   40 offset[0..3]        10-byte extended each, Hz
//       96   10 dds_clock           10-byte extended, Hz
//      106    2 slowdown            unsigned 16-bit
//      108    1 inversion_mask
//      109    1 port_number
//      110    1 selected_vfo
//      111    1 external_select     0 false, any other byte true; written as 1
#ifndef DDSVFO_CORE_SETTINGS_IMAGE_H_
#define DDSVFO_CORE_SETTINGS_IMAGE_H_

#include <array>
#include <cstdint>

#include "core/settings.h"

namespace ddsvfo {

inline constexpr int kSettingsImageSize = 112;
using SettingsImage = std::array<std::uint8_t, kSettingsImageSize>;

SettingsImage encode_settings(const VfoSettings& s);
VfoSettings decode_settings(const SettingsImage& image);

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_SETTINGS_IMAGE_H_
