// SPDX-License-Identifier: GPL-3.0-or-later
// parse_real over arbitrary text: never crashes, and what it accepts is a
// finite number that its own syntax allows. parse_kilohertz reads what it
// accepts the same way, and any text with the unit "k" after it as
// parse_real reads the text alone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ddsvfo::Extended value(1);
  if (ddsvfo::parse_real(text, value)) {
    if (!value.is_finite()) std::abort();
    if (text.find(' ', text.find_first_not_of(' ')) != std::string_view::npos) std::abort();
  } else if (value.bits().significand != 0 || value.bits().sign_exponent != 0) {
    std::abort();
  }
  const auto same = [&](std::string_view other) {
    ddsvfo::Extended khz(1);
    const bool parsed = ddsvfo::parse_kilohertz(other, khz);
    ddsvfo::Extended plain(1);
    const bool plain_parsed = ddsvfo::parse_real(text, plain);
    return parsed == plain_parsed && same_bits(khz, plain);
  };
  if (ddsvfo::parse_real(text, value) && !same(text)) std::abort();
  // A blank before the unit is taken, so a text ending in one parses there.
  if ((text.empty() || text.back() != ' ') && !same(std::string(text) + "k")) std::abort();
  return 0;
}
