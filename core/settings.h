// The one settings record of the program, its defaults, and the values
// derived from it for tuning. The record lives for the whole run and is read
// and written directly by the main loop, the DDS link, the screens and the
// settings file: it is program-wide state, not an object passed around.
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

// The record of this run.
extern VfoSettings settings;

// Set by install_defaults and never cleared: the start-up sequence pauses so
// that the operator can read why the defaults were installed.
extern bool defaults_installed;

// Derived values, evaluated by update_derived_values (called at the start of
// every DDS initialisation) and read by the tuning model only.
extern Extended tuning_scale;    // tuning-word units per Hz: 2^32 / dds_clock
extern Extended output_ceiling;  // Hz: dds_clock / 2 - 1, the highest output allowed

// The record with every field at its default.
VfoSettings default_settings();

// Sets every field of `settings` to its default and sets defaults_installed.
// Neither evaluates the derived values nor saves the record.
void install_defaults();

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_SETTINGS_H_
