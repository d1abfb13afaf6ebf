// SPDX-License-Identifier: GPL-3.0-or-later
// The settings record, as the settings file holds it, and its defaults. A
// Station (core/station.h) owns the record of a run.
#ifndef DDSVFO_CORE_SETTINGS_H_
#define DDSVFO_CORE_SETTINGS_H_

#include <cstdint>

#include "base/extended.h"

namespace ddsvfo {

inline constexpr int kVfoCount = 4;  // VFOs A to D; the letter is 'A' + index

struct VfoSettings {
  std::int32_t frequency[kVfoCount];   // Hz, as displayed
  Extended multiplier[kVfoCount];      // no unit; prompts keep kMultiplierRange
  Extended offset[kVfoCount];          // Hz; prompts keep kOffsetRange
  Extended dds_clock;                  // Hz; prompts keep kDdsClockRange
  std::uint16_t slowdown;              // busy-loop count after every port write
  std::uint8_t inversion_mask;         // XORed onto every data-register write
  std::uint8_t port_number;            // printer port 1, 2 or 3
  std::uint8_t selected_vfo;           // 0..3 for A..D
  bool external_select;                // VFO chosen by the printer-port status pins
};

// The record with every field at its default.
VfoSettings default_settings();

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_SETTINGS_H_
