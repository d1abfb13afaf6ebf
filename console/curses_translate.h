// The pure part of the ncurses console: how the terminal's key codes become
// PC key codes and how PC palette colours become curses colours. Kept apart
// from the terminal so that both tables can be tested without one; only
// console_ncurses.cc includes <curses.h>, and it checks that the key numbers
// below are the ones its curses uses.
#ifndef DDSVFO_CONSOLE_CURSES_TRANSLATE_H_
#define DDSVFO_CONSOLE_CURSES_TRANSLATE_H_

#include <cstdint>
#include <functional>

#include "console/scan_codes.h"

namespace ddsvfo {

// The key numbers of curses (the same in every ncurses since the 1990s).
namespace curses_key {
inline constexpr int kDown = 0402;
inline constexpr int kUp = 0403;
inline constexpr int kLeft = 0404;
inline constexpr int kRight = 0405;
inline constexpr int kHome = 0406;
inline constexpr int kBackspace = 0407;
inline constexpr int kF0 = 0410;  // F(n) is kF0 + n
inline constexpr int kDelete = 0512;
inline constexpr int kInsert = 0513;
inline constexpr int kPageDown = 0522;
inline constexpr int kPageUp = 0523;
inline constexpr int kEnter = 0527;
inline constexpr int kEnd = 0550;
inline constexpr int kShiftDown = 0520;  // "scroll forward" in terminfo
inline constexpr int kShiftUp = 0521;    // "scroll backward"
inline constexpr int kShiftDelete = 0577;
inline constexpr int kShiftEnd = 0602;
inline constexpr int kShiftHome = 0607;
inline constexpr int kShiftInsert = 0610;
inline constexpr int kShiftLeft = 0611;
inline constexpr int kShiftPageDown = 0614;
inline constexpr int kShiftPageUp = 0616;
inline constexpr int kShiftRight = 0622;
inline constexpr int kResize = 0632;
}  // namespace curses_key

// One key in PC form: `code` alone, or, when `extended`, 0 then `code` as
// the scan code (console/scan_codes.h; scan_code::kUnmapped for a key with
// no PC counterpart). `shift` is the Shift state that goes with it.
struct PcKey {
  bool extended = false;
  std::uint8_t code = 0;
  bool shift = false;
  bool operator==(const PcKey&) const = default;
};

// Translates one result of wgetch (a byte 0..255 or a curses key number;
// never ERR or kResize). After Esc (27), `next_now` is asked for the input
// that is already waiting: -1 if none, which makes a lone Esc; otherwise the
// Esc began an Alt combination or an escape sequence curses did not know,
// and the rest of such a sequence is read up to its final byte and dropped.
PcKey translate_key(int key, const std::function<int()>& next_now);

// A PC palette colour as curses shows it. curses numbers the colour bits the
// other way round (red 1, blue 4); the bright colours 8..15 are curses
// colours 8..15 where the terminal has `colours` >= 16, else the base colour
// drawn bold.
struct CursesColour {
  short colour;
  bool bold;
  bool operator==(const CursesColour&) const = default;
};
// REQUIRES: 0 <= pc_colour <= 15.
CursesColour curses_colour(int pc_colour, int colours);

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_CURSES_TRANSLATE_H_
