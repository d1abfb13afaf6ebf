// parse_real over arbitrary text: never crashes, and what it accepts is a
// finite number that its own syntax allows.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/number_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  long double value = 1.0L;
  if (ddsvfo::parse_real(text, value)) {
    if (!std::isfinite(value)) std::abort();
    if (text.find(' ', text.find_first_not_of(' ')) != std::string_view::npos) std::abort();
  } else if (value != 0.0L) {
    std::abort();
  }
  return 0;
}
