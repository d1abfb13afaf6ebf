// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/io.h>

#include <cerrno>

#include "port/sys_io.h"

namespace ddsvfo {

int io_permission(unsigned long from, unsigned long count, bool on) {
  return ::ioperm(from, count, on ? 1 : 0) < 0 ? -errno : 0;
}

// glibc's outb takes the value first, then the port.
void io_port_out(std::uint8_t value, std::uint16_t port) { ::outb(value, port); }
std::uint8_t io_port_in(std::uint16_t port) { return ::inb(port); }

}  // namespace ddsvfo
