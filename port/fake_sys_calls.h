// SPDX-License-Identifier: GPL-3.0-or-later
// A fake of the system-call layer for tests of the port backends: records
// every call but stat (a question without effect) as a line of text, in
// order, and answers with errors that the test queues per operation.
//   open /dev/parport0      ioctl 3 PPEXCL        ioctl 3 PPCLAIM
//   ioctl 3 PPDATADIR 0     ioctl 3 PPWDATA F9    ioctl 3 PPRSTATUS
//   ioctl 3 PPRELEASE       close 3
//   ioperm 0x378 3 on       outb F9 0x378         inb 0x379
#ifndef DDSVFO_PORT_FAKE_SYS_CALLS_H_
#define DDSVFO_PORT_FAKE_SYS_CALLS_H_

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port/sys_calls.h"

namespace ddsvfo {

class FakeSysCalls : public SysCalls {
 public:
  std::vector<std::string> calls;
  // What stat tells of a path that is not listed in `files`: a ppdev
  // device, a character device with major number 99.
  struct FileKind {
    mode_t type;  // S_IFCHR, S_IFREG, ...
    dev_t device;
  };
  std::map<std::string, FileKind> files;
  // Per operation ("stat", "open", "close", "PPEXCL", "PPCLAIM", "PPDATADIR",
  // "PPWDATA", "PPRSTATUS", "PPRELEASE", "ioperm"): the answers of its next
  // calls, -errno or 0; an operation with no answer queued succeeds.
  std::map<std::string, std::deque<int>> answers;
  std::uint8_t status = 0xFF;  // what PPRSTATUS and inb read
  std::set<int> open_fds;

  int open(const std::string& path, int flags) override;
  int stat(const std::string& path, struct stat* info) override;
  int close(int fd) override;
  int ioctl(int fd, unsigned long request, void* arg) override;
  int ioperm(unsigned long from, unsigned long count, bool on) override;
  void outb(std::uint8_t value, std::uint16_t port) override;
  std::uint8_t inb(std::uint16_t port) override;

 private:
  int answer(const std::string& operation);
  int next_fd_ = 3;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_FAKE_SYS_CALLS_H_
