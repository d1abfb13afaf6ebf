// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>

#include "port/sys_io.h"

namespace ddsvfo {

int io_permission(unsigned long, unsigned long, bool) { return -ENOSYS; }
void io_port_out(std::uint8_t, std::uint16_t) {}
// All bits set, which kStatusPin12 and kStatusPin13 read as both pins high.
std::uint8_t io_port_in(std::uint16_t) { return 0xFF; }

}  // namespace ddsvfo
