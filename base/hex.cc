// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/hex.h"

namespace ddsvfo {

// Converts between numbers and hex digits: formatting peels off four bits at a time, lowest first,
// then appends them in reverse after the zero padding.
std::string format_hex(std::uint32_t value, int min_digits) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // Eight digits hold all 32 bits; the do loop still gives 0 one digit.
  char text[8];
  int n = 0;
  do {
    text[n++] = kDigits[value & 0x0F];
    value >>= 4;
  } while (value != 0);
  std::string result(min_digits > n ? static_cast<std::size_t>(min_digits - n) : 0, '0');
  while (n > 0) result += text[--n];
  return result;
}

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace ddsvfo
