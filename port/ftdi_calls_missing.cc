// Built where pkg-config finds no libftdi1: the FTDI method is listed but
// cannot be chosen.
#include "port/ftdi_calls.h"

namespace ddsvfo {

FtdiCalls* ftdi_calls() { return nullptr; }

}  // namespace ddsvfo
