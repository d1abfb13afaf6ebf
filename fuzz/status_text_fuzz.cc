// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's status-file parser over arbitrary bytes, as the start of a
// file it reads: never crashes, and agrees with a reading built on
// std::from_chars: a short text that, blanks around it taken away, is a
// decimal number or 0x and a hexadecimal one, up to 255; 0xFF for anything
// else.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "port/port_sim.h"

namespace {

std::uint8_t expected_status(std::string_view text) {
  if (text.size() > ddsvfo::kMaxStatusText) return 0xFF;
  const std::string_view blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return 0xFF;
  text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || value > 0xFF) return 0xFF;
  return static_cast<std::uint8_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (ddsvfo::parse_status_text(text) != expected_status(text)) std::abort();
  return 0;
}
