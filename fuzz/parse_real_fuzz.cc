// parse_real over arbitrary text: never crashes, and what it accepts is a
// finite number that its own syntax allows.
#include <cstdint>
#include <cstdlib>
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
  return 0;
}
