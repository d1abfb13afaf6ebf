// SPDX-License-Identifier: GPL-3.0-or-later
// x86 I/O-port access, one variant per platform chosen by the build:
// sys_io_x86.cc over glibc's <sys/io.h>, sys_io_none.cc where there are no
// I/O ports (every permission request fails with ENOSYS).
#ifndef DDSVFO_PORT_SYS_IO_H_
#define DDSVFO_PORT_SYS_IO_H_

#include <cstdint>

namespace ddsvfo {

// ioperm(2): 0, or -errno.
int io_permission(unsigned long from, unsigned long count, bool on);
// REQUIRES: io_permission has granted the port.
void io_port_out(std::uint8_t value, std::uint16_t port);
std::uint8_t io_port_in(std::uint16_t port);

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_SYS_IO_H_
