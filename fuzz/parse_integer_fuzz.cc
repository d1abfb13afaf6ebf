// SPDX-License-Identifier: GPL-3.0-or-later
// parse_integer over arbitrary text: never crashes; a failure leaves 0; a
// decimal success survives a round trip through its own digits.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/number_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::int32_t value = 1;
  if (!ddsvfo::parse_integer(text, value)) {
    if (value != 0) std::abort();
    return 0;
  }
  std::int32_t again = 0;
  if (!ddsvfo::parse_integer(std::to_string(value), again) || again != value) std::abort();
  return 0;
}
