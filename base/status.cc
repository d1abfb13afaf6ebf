// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/status.h"

#include <cstring>

namespace ddsvfo {

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace ddsvfo
