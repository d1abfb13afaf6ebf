// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter prompts: each asks on row 22 in yellow, reads one line,
// stores a valid entry or rings the bell once and keeps the old value, and
// always ends by clearing the screen and drawing the static frame.
//
//   prompt                   parse    accepted              stored           then
//   frequency (VFO i)        kHz      0..highest kept (kHz) x * 1000 Hz,     -
//                                                           nearest hertz
//   multiplier (VFO i)       real     kMultiplierRange      x                -
//   offset (VFO i)           real     kOffsetRange (kHz)    x * 1000 Hz      -
//   DDS clock                real     kDdsClockRange (MHz)  x * 1e6 Hz       initialise
//   inversion mask           integer  anything that parses  low 8 bits       initialise
//   slowdown                 integer  anything that parses  low 16 bits      initialise
//
// The ranges are those of core/setting_ranges.h, shared with the check of a
// loaded file; the three that re-initialise do it through the link's
// store_and_reinitialise.
// The frequency is parse_kilohertz's: a real in kHz, or with a unit (Hz, k,
// kHz, M, MHz). The mask and slow-down take "$" or "0x" hex.
// The frequency's upper bound is the clamp's (highest_kept_frequency), so a
// frequency typed in is never changed by the next pass.
#ifndef DDSVFO_UI_PROMPTS_H_
#define DDSVFO_UI_PROMPTS_H_

#include "core/station.h"
#include "dds/dds_link.h"
#include "ui/main_screen.h"

namespace ddsvfo {

// The prompts of one station, over its link and its main screen; all three
// must outlive them.
class Prompts {
 public:
  Prompts(Station& station, DdsLink& link, MainScreen& screen)
      : station_(station), link_(link), screen_(screen) {}

  // Opened by the key `typed` (a digit or '.'), which is already the first
  // character of the entry.
  void frequency(int vfo, char typed);  // REQUIRES: 0 <= vfo < 4
  void multiplier(int vfo);             // REQUIRES: 0 <= vfo < 4
  void offset(int vfo);                 // REQUIRES: 0 <= vfo < 4
  void dds_clock();
  void inversion_mask();
  void slowdown();

 private:
  Station& station_;
  DdsLink& link_;
  MainScreen& screen_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_UI_PROMPTS_H_
