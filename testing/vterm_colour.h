// SPDX-License-Identifier: GPL-3.0-or-later
// libvterm's colours back to the PC palette, for the tests that read a
// screen through the emulator. The PC palette swaps the red and blue bits of
// the ANSI one (ANSI 1 red and 4 blue; PC 1 blue and 4 red).
#ifndef DDSVFO_TESTING_VTERM_COLOUR_H_
#define DDSVFO_TESTING_VTERM_COLOUR_H_

#include <vterm.h>

namespace ddsvfo {

// The PC palette number (0-15) of a cell's `colour`, its foreground or
// background; -1 for the terminal's default or a colour beyond the 16.
inline int pc_colour(const VTermColor& colour, bool foreground) {
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -1;
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return -1;
  }
  const int index = colour.indexed.idx;
  if (index >= 16) return -1;
  const int base = index & 7;
  const int swapped = ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
  return swapped | (index & 8);
}

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_VTERM_COLOUR_H_
