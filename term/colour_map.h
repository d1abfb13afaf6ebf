// SPDX-License-Identifier: GPL-3.0-or-later
// The colour map of the terminal console: the PC palette of the screen
// model in the colour numbers a terminal takes.
#ifndef DDSVFO_TERM_COLOUR_MAP_H_
#define DDSVFO_TERM_COLOUR_MAP_H_

namespace ddsvfo {

// A PC palette colour as the terminal's colour numbers (terminfo's setaf
// and setab, the ANSI order) show it. They number the colour bits the other
// way round (red 1, blue 4); the bright colours 8..15 are terminal colours
// 8..15 where the terminal has `colours` >= 16, else the base colour drawn
// bold.
struct TerminalColour {
  short colour;
  bool bold;
  bool operator==(const TerminalColour&) const = default;
};
// REQUIRES: 0 <= pc_colour <= 15.
TerminalColour terminal_colour(int pc_colour, int colours);

}  // namespace ddsvfo

#endif  // DDSVFO_TERM_COLOUR_MAP_H_
