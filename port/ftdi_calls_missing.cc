// SPDX-License-Identifier: GPL-3.0-or-later
// Built where pkg-config finds no libftdi1: the FTDI method is listed but
// cannot be chosen.
#include "port/ftdi_calls.h"

namespace ddsvfo {

std::unique_ptr<FtdiCalls> make_ftdi_calls() { return nullptr; }

bool ftdi_calls_built() { return false; }

}  // namespace ddsvfo
