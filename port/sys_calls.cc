// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/sys_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "port/sys_io.h"

namespace ddsvfo {

namespace {

// Reads errno, so it has to run straight after the call, before anything else can change it.
int result(int r) { return r < 0 ? -errno : r; }

class RealSysCalls : public SysCalls {
 public:
  int open(const std::string& path, int flags) override {
    // Every descriptor is closed on exec, whatever flags the caller passes.
    return result(::open(path.c_str(), flags | O_CLOEXEC));
  }
  int stat(const std::string& path, struct stat* info) override {
    return result(::stat(path.c_str(), info));
  }
  int close(int fd) override { return result(::close(fd)); }
  int ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    // A signal that interrupts the request starts it again with the same arguments, so callers do
    // not see -EINTR from here.
    do {
      r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return result(r);
  }
  int ioperm(unsigned long from, unsigned long count, bool on) override {
    // Already 0 or -errno: result() would replace the error with whatever errno holds.
    return io_permission(from, count, on);
  }
  void outb(std::uint8_t value, std::uint16_t port) override { io_port_out(value, port); }
  std::uint8_t inb(std::uint16_t port) override { return io_port_in(port); }
};

}  // namespace

std::unique_ptr<SysCalls> make_system_calls() { return std::make_unique<RealSysCalls>(); }

}  // namespace ddsvfo
