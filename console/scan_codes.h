// SPDX-License-Identifier: GPL-3.0-or-later
// The PC keyboard's scan codes of the extended keys, as the BIOS gives them
// after a 0: the key translation produces them, the main loop and the line
// editor act on them, and the tests press keys by these names. Shift does
// not change a scan code; it travels beside it.
#ifndef DDSVFO_CONSOLE_SCAN_CODES_H_
#define DDSVFO_CONSOLE_SCAN_CODES_H_

#include <cstdint>

namespace ddsvfo::scan_code {

// F1..F10 are consecutive: F(n) is kF1 + n - 1.
inline constexpr std::uint8_t kF1 = 0x3B;
inline constexpr std::uint8_t kF2 = 0x3C;
inline constexpr std::uint8_t kF3 = 0x3D;
inline constexpr std::uint8_t kF4 = 0x3E;
inline constexpr std::uint8_t kF5 = 0x3F;
inline constexpr std::uint8_t kF6 = 0x40;
inline constexpr std::uint8_t kF7 = 0x41;
inline constexpr std::uint8_t kF8 = 0x42;
inline constexpr std::uint8_t kF9 = 0x43;
inline constexpr std::uint8_t kF10 = 0x44;

// The cursor block.
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPageUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPageDown = 0x51;
inline constexpr std::uint8_t kInsert = 0x52;
inline constexpr std::uint8_t kDelete = 0x53;

// The code given for every key that has no PC counterpart here (F11, F12,
// Shift+F1, Ctrl+Right, Alt combinations, unknown escape sequences): 0 then
// this code. It is none of the codes above, so such keys change nothing.
inline constexpr std::uint8_t kUnmapped = 0xFF;

}  // namespace ddsvfo::scan_code

#endif  // DDSVFO_CONSOLE_SCAN_CODES_H_
