// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/fake_sys_calls.h"

#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <linux/parport.h>
#include <linux/ppdev.h>

#include "base/hex.h"

namespace ddsvfo {

// Simulates the system calls that drive a parallel port, either through ppdev ioctls or by direct
// port access. Except for stat, the calls are recorded as text, and those that can fail take their
// result from the queue for their operation. Both ways of reading the port's status return the
// same `status` field, so a test sets the input lines in one place.
int FakeSysCalls::answer(const std::string& operation) {
  auto it = answers.find(operation);
  if (it == answers.end() || it->second.empty()) return 0;
  const int r = it->second.front();
  it->second.pop_front();
  return r;
}

int FakeSysCalls::open(const std::string& path, int) {
  calls.push_back("open " + path);
  const int r = answer("open");
  if (r < 0) return r;
  // Numbers only go up, so a closed descriptor is not handed out again; a queued failure uses
  // none.
  const int fd = next_fd_++;
  open_fds.insert(fd);
  return fd;
}

int FakeSysCalls::stat(const std::string& path, struct stat* info) {
  const int r = answer("stat");
  if (r < 0) return r;
  const auto it = files.find(path);
  // A path the test did not list passes as a character device with major number 99.
  const FileKind kind = it != files.end() ? it->second : FileKind{S_IFCHR, makedev(99, 0)};
  *info = {};
  info->st_mode = kind.type | 0660;
  info->st_rdev = kind.device;
  return 0;
}

int FakeSysCalls::close(int fd) {
  calls.push_back("close " + std::to_string(fd));
  // The descriptor is gone even when the queued answer makes the close fail.
  open_fds.erase(fd);
  return answer("close");
}

int FakeSysCalls::ioctl(int fd, unsigned long request, void* arg) {
  std::string name;
  std::string detail;
  if (request == PPEXCL) {
    name = "PPEXCL";
  } else if (request == PPCLAIM) {
    name = "PPCLAIM";
  } else if (request == PPRELEASE) {
    name = "PPRELEASE";
  } else if (request == PPDATADIR) {
    name = "PPDATADIR";
    // Read before the descriptor is checked, so `arg` must be valid even for a closed one.
    detail = " " + std::to_string(*static_cast<int*>(arg));
  } else if (request == PPWDATA) {
    name = "PPWDATA";
    detail = " " + format_hex(*static_cast<unsigned char*>(arg), 2);
  } else if (request == PPRSTATUS) {
    name = "PPRSTATUS";
  } else {
    name = "ioctl-" + format_hex(static_cast<std::uint32_t>(request));
  }
  calls.push_back("ioctl " + std::to_string(fd) + " " + name + detail);
  // Returns before a queued answer is taken, which stays for the next ioctl of that name.
  if (!open_fds.count(fd)) return -9;  // EBADF
  const int r = answer(name);
  // A queued failure leaves the caller's byte untouched.
  if (r == 0 && request == PPRSTATUS) *static_cast<unsigned char*>(arg) = status;
  return r;
}

int FakeSysCalls::ioperm(unsigned long from, unsigned long count, bool on) {
  calls.push_back("ioperm 0x" + format_hex(static_cast<std::uint32_t>(from)) + " " +
                  std::to_string(count) + (on ? " on" : " off"));
  return answer("ioperm");
}

void FakeSysCalls::outb(std::uint8_t value, std::uint16_t port) {
  calls.push_back("outb " + format_hex(value, 2) + " 0x" + format_hex(port));
}

std::uint8_t FakeSysCalls::inb(std::uint16_t port) {
  calls.push_back("inb 0x" + format_hex(port));
  return status;
}

}  // namespace ddsvfo
