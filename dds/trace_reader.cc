// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/trace_reader.h"

#include "base/hex.h"

namespace ddsvfo {

namespace {

// The trace wrapper writes upper case only; anything else is not its line.
int upper_hex_digit(char c) { return c >= 'a' && c <= 'f' ? -1 : hex_digit_value(c); }

}  // namespace

bool parse_trace(const std::string& text, std::vector<std::uint8_t>* bytes, int* bad_line) {
  bytes->clear();
  int line = 0;
  for (std::size_t at = 0; at < text.size(); at += 3) {
    ++line;
    if (text.size() - at < 3 || text[at + 2] != '\n') {
      *bad_line = line;
      return false;
    }
    const int hi = upper_hex_digit(text[at]);
    const int lo = upper_hex_digit(text[at + 1]);
    if (hi < 0 || lo < 0) {
      *bad_line = line;
      return false;
    }
    bytes->push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return true;
}

}  // namespace ddsvfo
