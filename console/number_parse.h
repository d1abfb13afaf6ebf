// SPDX-License-Identifier: GPL-3.0-or-later
// Text to number, for the operator's entries. Both parsers take the whole
// text: anything left over after the number, a blank included, fails.
#ifndef DDSVFO_CONSOLE_NUMBER_PARSE_H_
#define DDSVFO_CONSOLE_NUMBER_PARSE_H_

#include <cstdint>
#include <string_view>

#include "base/extended.h"

namespace ddsvfo {

// Leading spaces; optional sign; digits, optionally '.' and digits, at least
// one digit or the point ("." reads 0); optionally 'E' or 'e', an optional
// sign and at least one digit, the exponent within -4998..4998. The value is
// the nearest extended number. Empty text, other syntax and overflow fail.
// On failure `value` is set to 0. (The syntax after the spaces is
// parse_extended's.)
[[nodiscard]] bool parse_real(std::string_view text, Extended& value);

// A frequency in kHz: parse_real's syntax, optionally followed, directly or
// after one blank, by a unit of any case: "Hz", "k", "kHz", "M" or "MHz"
// ("7.074M", "7074 k", "7074000hz"). A number with a unit is read as the
// same number written in kHz, with its decimal point moved, so "7.074M"
// gives exactly what "7074" gives. Without a unit it is parse_real. On
// failure `khz` is set to 0.
[[nodiscard]] bool parse_kilohertz(std::string_view text, Extended& khz);

// Leading spaces; optional sign; decimal digits within -2147483648 ..
// 2147483647, or '$' or "0x" (either case) and hex digits of either case
// keeping the low 32 bits ("$FFFFFFFF" and "0xffffffff" are -1); the sign
// negates. On failure `value` is set to 0.
[[nodiscard]] bool parse_integer(std::string_view text, std::int32_t& value);

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_NUMBER_PARSE_H_
