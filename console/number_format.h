// SPDX-License-Identifier: GPL-3.0-or-later
// Number to text, as the console writes numbers.
#ifndef DDSVFO_CONSOLE_NUMBER_FORMAT_H_
#define DDSVFO_CONSOLE_NUMBER_FORMAT_H_

#include <string>

#include "base/extended.h"

namespace ddsvfo {

// Decimal, '-' if negative, left-padded with blanks to `width`; never cut.
std::string format_integer(long long value, int width);

// Fixed point with d = `decimals` places (0 or more; less counts as 0),
// left-padded with blanks to `width`, never cut:
// 1. the magnitude is taken to 18 significant digits (nearest), then rounded
//    half up at the d-th decimal (0.125, d 2: "0.13"; 9.9996, d 3: "10.000");
// 2. '-' whenever the sign bit is set, also for -0 and when every digit is 0
//    (-0.0004, d 3: "-0.000"); "0" below 1; places past the 18 significant
//    digits are 0;
// 3. a magnitude of 10^36 or more (judged after the 18-digit rounding, so
//    the fixed form never has more than 36 integer digits) is written
//    instead as ' ' or '-', a digit, '.', 17 digits, 'E', the exponent's
//    sign and four digits, whatever d is;
//    "NAN", "INF", "-INF" for the special values; "NAN" also for the
//    patterns the x87 rejects as operands (unnormals and the like). A
//    pseudo-denormal shows the value the x87 computes with.
std::string format_fixed(Extended value, int width, int decimals);

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_NUMBER_FORMAT_H_
