#include "console/curses_translate.h"

namespace ddsvfo {

namespace {

constexpr int kEsc = 27;

PcKey scan(std::uint8_t code, bool shift = false) { return PcKey{true, code, shift}; }
PcKey unmapped() { return scan(scan_code::kUnmapped); }

// An escape sequence's parameter and intermediate bytes are 0x20..0x3F; its
// final byte is 0x40..0x7E.
bool is_final_byte(int c) { return c >= 0x40 && c <= 0x7E; }

PcKey after_escape(const std::function<int()>& next_now) {
  const int second = next_now();
  if (second < 0) return PcKey{false, kEsc, false};
  if (second == '[' || second == 'O') {
    int c = next_now();
    // The Linux console's F1..F5 are ESC [ [ A..E: the second '[' belongs
    // to the sequence, not its end.
    if (second == '[' && c == '[') c = next_now();
    while (c >= 0 && !is_final_byte(c)) c = next_now();
  }
  return unmapped();
}

}  // namespace

PcKey translate_key(int key, const std::function<int()>& next_now) {
  namespace k = curses_key;
  namespace s = scan_code;
  if (key >= k::kF0 + 1 && key <= k::kF0 + 10) {
    return scan(static_cast<std::uint8_t>(s::kF1 + key - k::kF0 - 1));
  }
  switch (key) {
    case kEsc: return after_escape(next_now);
    case 0: return unmapped();  // Ctrl-@ would otherwise look like half a key
    case 127:
    case k::kBackspace: return PcKey{false, 8, false};
    case k::kEnter: return PcKey{false, 13, false};
    case k::kHome: return scan(s::kHome);
    case k::kUp: return scan(s::kUp);
    case k::kPageUp: return scan(s::kPageUp);
    case k::kLeft: return scan(s::kLeft);
    case k::kRight: return scan(s::kRight);
    case k::kEnd: return scan(s::kEnd);
    case k::kDown: return scan(s::kDown);
    case k::kPageDown: return scan(s::kPageDown);
    case k::kInsert: return scan(s::kInsert);
    case k::kDelete: return scan(s::kDelete);
    // A PC gives the same scan code with Shift held; only the main loop's
    // Left and Right care about the Shift state.
    case k::kShiftHome: return scan(s::kHome, true);
    case k::kShiftUp: return scan(s::kUp, true);
    case k::kShiftPageUp: return scan(s::kPageUp, true);
    case k::kShiftLeft: return scan(s::kLeft, true);
    case k::kShiftRight: return scan(s::kRight, true);
    case k::kShiftEnd: return scan(s::kEnd, true);
    case k::kShiftDown: return scan(s::kDown, true);
    case k::kShiftPageDown: return scan(s::kPageDown, true);
    case k::kShiftInsert: return scan(s::kInsert, true);
    case k::kShiftDelete: return scan(s::kDelete, true);
    default: break;
  }
  if (key > 0 && key <= 255) return PcKey{false, static_cast<std::uint8_t>(key), false};
  return unmapped();
}

CursesColour curses_colour(int pc_colour, int colours) {
  // PC bits: 1 blue, 2 green, 4 red; curses bits: 1 red, 2 green, 4 blue.
  const int base = (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
  const bool bright = (pc_colour & 8) != 0;
  if (bright && colours >= 16) return CursesColour{static_cast<short>(base + 8), false};
  return CursesColour{static_cast<short>(base), bright};
}

}  // namespace ddsvfo
