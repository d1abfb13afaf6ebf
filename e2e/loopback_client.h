// SPDX-License-Identifier: GPL-3.0-or-later
// TCP clients on loopback for the tests and benchmarks of the program's
// network control, and what they need around them: a free port, Hamlib's
// own programs run as child processes. Every wait is bounded; while a test's
// client waits, a hook may pump the program's terminal so that the program
// never blocks on its own output.
#ifndef DDSVFO_E2E_LOOPBACK_CLIENT_H_
#define DDSVFO_E2E_LOOPBACK_CLIENT_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "testing/child_process.h"

namespace ddsvfo::e2e {

// A port that nobody listens on at the moment of the call, on 127.0.0.1 (or
// ::1): the kernel's choice for a socket bound to port 0, which is closed
// again. 0 when there is none.
int free_loopback_port(bool v6 = false);

// The Between hook and the child processes (Hamlib's programs) come from
// testing/child_process.h, visible here as ddsvfo names.
using ddsvfo::Between;
using ddsvfo::ChildRun;
using ddsvfo::run_child;
using ddsvfo::start_child;
using ddsvfo::stop_child;

class LoopbackClient {
 public:
  // Connects to 127.0.0.1:port (or [::1]:port), blocking, TCP_NODELAY on.
  explicit LoopbackClient(int port, bool v6 = false);
  ~LoopbackClient();
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return fd_ >= 0 && connected_; }
  int fd() const { return fd_; }

  // Sends all of `bytes`; false if the connection fails or 5 s pass.
  bool send(std::string_view bytes, const Between& between = {});
  // What arrives until `bytes` bytes have come in all (counting what was
  // left from before), the server closes, or `max_ms` pass; the bytes beyond
  // `bytes` stay for the next call.
  std::string receive(std::size_t bytes, int max_ms = 5000, const Between& between = {});
  // Everything until the server closes or `max_ms` pass; closed() tells
  // which.
  std::string receive_until_closed(int max_ms = 5000, const Between& between = {});
  // Sends `line` and returns the reply of `reply_bytes` bytes.
  std::string exchange(std::string_view line, std::size_t reply_bytes, const Between& between = {});
  // True once the server has closed the connection (end of stream or reset).
  bool closed() const { return closed_; }

 private:
  // Waits up to `ms` for bytes and takes them; false when none came.
  bool take(int ms);

  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string buffer_;
};

}  // namespace ddsvfo::e2e

#endif  // DDSVFO_E2E_LOOPBACK_CLIENT_H_
