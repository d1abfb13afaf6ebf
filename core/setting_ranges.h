// SPDX-License-Identifier: GPL-3.0-or-later
// The ranges of the settings an operator types in, written once: the
// prompts accept an entry only inside its range, and the check of a loaded
// settings file replaces a field outside it. The inversion mask and the
// slow-down have none: their prompts take any integer and keep its low 8 or
// 16 bits, so every value of those fields is valid. A typed frequency has
// no fixed range: it is taken from 0 up to the highest the clamp keeps
// (Station::highest_kept_frequency in core/station.h), which moves with the
// clock, the multiplier and the offset.
#ifndef DDSVFO_CORE_SETTING_RANGES_H_
#define DDSVFO_CORE_SETTING_RANGES_H_

#include "base/extended.h"

namespace ddsvfo {

// One setting's inclusive range, in the unit its prompt asks for; the record
// holds the entry times `unit`. The bounds are extended values (0.01 is the
// extended real nearest to it), and each bound times its unit is exact.
struct SettingRange {
  Extended low;
  Extended high;
  Extended unit;  // record units per entry unit: 1000 for Hz per kHz

  // Whether the prompt takes `entry`, a number as typed.
  bool accepts(Extended entry) const { return entry >= low && entry <= high; }
  // Whether `field`, a value of the record, lies in the range.
  // REQUIRES: `field` is a finite number.
  bool holds(Extended field) const { return field >= low * unit && field <= high * unit; }
};

// The low bound is 0.01 rounded to the nearest extended.
inline constexpr SettingRange kMultiplierRange{
    Extended::from_bits({0xA3D70A3D70A3D70Au, 0x3FF8}), Extended(100), Extended(1)};
// Entered in kHz, held in Hz.
inline constexpr SettingRange kOffsetRange{Extended(-1'000'000), Extended(1'000'000),
                                           Extended(1000)};
// A frequency is entered in kHz and held in Hz.
inline constexpr Extended kFrequencyUnit(1000);

// Entered in MHz, held in Hz.
inline constexpr SettingRange kDdsClockRange{Extended(1), Extended(500), Extended(1'000'000)};

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_SETTING_RANGES_H_
