// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings.h"

namespace ddsvfo {

// Fills a zeroed record with the starting values: frequencies in Hz, so 135'700 is 135.7 kHz,
// multipliers of 1 and offsets of 0 that leave them unchanged, and a 25 MHz clock.
VfoSettings default_settings() {
  VfoSettings s{};
  s.frequency[0] = 0;
  s.frequency[1] = 135'700;
  s.frequency[2] = 136'500;
  s.frequency[3] = 137'000;
  for (int i = 0; i < kVfoCount; ++i) {
    s.multiplier[i] = Extended(1);
    s.offset[i] = Extended(0);
  }
  s.dds_clock = Extended(25'000'000);
  s.slowdown = 1000;
  s.inversion_mask = 0xFF;
  s.port_number = 2;
  s.selected_vfo = 0;
  s.external_select = false;
  return s;
}

}  // namespace ddsvfo
