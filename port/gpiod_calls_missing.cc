// SPDX-License-Identifier: GPL-3.0-or-later
// Built where pkg-config finds no libgpiod this program can use: the GPIO
// method is listed but cannot be chosen, and says why.
#include "port/gpiod_calls.h"

namespace ddsvfo {

std::unique_ptr<GpiodCalls> make_gpiod_calls() { return nullptr; }

bool gpiod_calls_built() { return false; }

std::string gpiod_calls_missing_reason() {
#ifdef DDSVFO_GPIOD_UNUSABLE_VERSION
  return "built with libgpiod " DDSVFO_GPIOD_UNUSABLE_VERSION
         ", whose API it does not know (it uses 1.5, 1.6 or 2.x: "
         "install one of those and build again)";
#else
  return "built without libgpiod (install libgpiod-dev and build again)";
#endif
}

}  // namespace ddsvfo
