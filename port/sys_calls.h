// SPDX-License-Identifier: GPL-3.0-or-later
// The thin layer of system calls under the port backends. The backends'
// logic (which device, which claim, which message) is plain code over this
// interface, so that tests can run it over a fake on a machine without a
// parallel port; the real layer does nothing but forward each call.
#ifndef DDSVFO_PORT_SYS_CALLS_H_
#define DDSVFO_PORT_SYS_CALLS_H_

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ddsvfo {

class SysCalls {
 public:
  virtual ~SysCalls() = default;

  // open(2): a file descriptor, or -errno.
  virtual int open(const std::string& path, int flags) = 0;
  // stat(2), following links: 0 with `*info` filled, or -errno.
  virtual int stat(const std::string& path, struct stat* info) = 0;
  // close(2): 0, or -errno.
  virtual int close(int fd) = 0;
  // ioctl(2) with a pointer argument (null for none): 0 or more, or -errno.
  virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
  // ioperm(2) on `count` I/O ports from `from`: 0, or -errno.
  virtual int ioperm(unsigned long from, unsigned long count, bool on) = 0;
  // One byte out to / in from an x86 I/O port.
  // REQUIRES: ioperm has granted the port.
  virtual void outb(std::uint8_t value, std::uint16_t port) = 0;
  virtual std::uint8_t inb(std::uint16_t port) = 0;
};

// The real system calls of this machine, for one backend.
std::unique_ptr<SysCalls> make_system_calls();

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_SYS_CALLS_H_
