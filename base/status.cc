// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/status.h"

#include <cstring>

namespace ddsvfo {

// Turns errno values into text and shortens long operator input; of 65 characters, 61 stay and
// three dots bring it back to 64.
std::string errno_text(int error) { return std::strerror(error); }

std::string shown_value(std::string_view value) {
  if (value.size() <= kShownValueLimit) return std::string(value);
  return std::string(value.substr(0, kShownValueLimit - 3)) + "...";
}

}  // namespace ddsvfo
