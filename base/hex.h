// SPDX-License-Identifier: GPL-3.0-or-later
// Upper-case hexadecimal digits, the way the screen, the trace and the
// messages write bytes and addresses.
#ifndef DDSVFO_BASE_HEX_H_
#define DDSVFO_BASE_HEX_H_

#include <cstdint>
#include <string>

namespace ddsvfo {

// `value` in upper-case hex, at least `min_digits` digits (zero-padded), no
// prefix: format_hex(0x0A, 2) is "0A", format_hex(0x3BC) is "3BC".
std::string format_hex(std::uint32_t value, int min_digits = 1);

// The value of one hex digit (either case), or -1 for any other character.
int hex_digit_value(char c);

}  // namespace ddsvfo

#endif  // DDSVFO_BASE_HEX_H_
