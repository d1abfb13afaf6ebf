// Built where pkg-config finds no libgpiod: the GPIO method is listed but
// cannot be chosen.
#include "port/gpiod_calls.h"

namespace ddsvfo {

GpiodCalls* gpiod_calls() { return nullptr; }

}  // namespace ddsvfo
