// The parameter prompts: each asks on row 22 in yellow, reads one line,
// stores a valid entry or rings the bell once and keeps the old value, and
// always ends by clearing the screen and drawing the static frame.
//
//   prompt                   parse    accepted              stored           then
//   frequency (VFO i)        kHz      0..highest kept (kHz) x * 1000 Hz,     -
//                                                           nearest hertz
//   multiplier (VFO i)       real     kMultiplierRange      x                -
//   offset (VFO i)           real     kOffsetRange (kHz)    x * 1000 Hz      -
//   DDS clock                real     kDdsClockRange (MHz)  x * 1e6 Hz       dds_initialise
//   inversion mask           integer  anything that parses  low 8 bits       dds_initialise
//   slowdown                 integer  anything that parses  low 16 bits      dds_initialise
//
// The ranges are those of core/setting_ranges.h, shared with the check of a
// loaded file; the three that re-initialise do it through dds_change_setting.
// The frequency is parse_kilohertz's: a real in kHz, or with a unit (Hz, k,
// kHz, M, MHz). The mask and slow-down take "$" or "0x" hex.
// The frequency's upper bound is the clamp's (highest_kept_frequency), so a
// frequency typed in is never changed by the next pass.
#ifndef DDSVFO_UI_PROMPTS_H_
#define DDSVFO_UI_PROMPTS_H_

namespace ddsvfo {

// Opened by the key `typed` (a digit or '.'), which is already the first
// character of the entry.
void prompt_frequency(int vfo, char typed);  // REQUIRES: 0 <= vfo < 4
void prompt_multiplier(int vfo);  // REQUIRES: 0 <= vfo < 4
void prompt_offset(int vfo);      // REQUIRES: 0 <= vfo < 4
void prompt_dds_clock();
void prompt_inversion_mask();
void prompt_slowdown();

}  // namespace ddsvfo

#endif  // DDSVFO_UI_PROMPTS_H_
