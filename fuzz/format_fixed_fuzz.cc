// SPDX-License-Identifier: GPL-3.0-or-later
// format_fixed over every extended bit pattern (unnormals, pseudo-NaNs and
// denormals included) and any width and precision: never crashes, never
// cuts, and writes only the characters a number can have.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/number_format.h"
#include "base/extended.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < ddsvfo::kExtendedSize + 2) return 0;
  const ddsvfo::Extended value = ddsvfo::Extended::from_bytes(data);
  const int width = data[10] % 40;
  const int decimals = data[11] % 20;
  const std::string text = ddsvfo::format_fixed(value, width, decimals);
  if (text.size() < static_cast<std::size_t>(width)) std::abort();
  for (char c : text) {
    if (std::string_view(" -+.0123456789EINFAN").find(c) == std::string_view::npos) std::abort();
  }
  return 0;
}
