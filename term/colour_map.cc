// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/colour_map.h"

namespace ddsvfo {

TerminalColour terminal_colour(int pc_colour, int colours) {
  // PC bits: 1 blue, 2 green, 4 red; terminal bits: 1 red, 2 green, 4 blue.
  const int base = (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
  const bool bright = (pc_colour & 8) != 0;
  if (bright && colours >= 16) return TerminalColour{static_cast<short>(base + 8), false};
  return TerminalColour{static_cast<short>(base), bright};
}

}  // namespace ddsvfo
