// SPDX-License-Identifier: GPL-3.0-or-later
// Other programs (Hamlib's rigctl and rigctld) run as child processes of a
// test, with their output collected. Every wait is bounded; while a test
// waits, a hook may serve whatever the child talks to.
#ifndef DDSVFO_TESTING_CHILD_PROCESS_H_
#define DDSVFO_TESTING_CHILD_PROCESS_H_

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace ddsvfo {

// Called between the short waits of a helper; may be empty.
using Between = std::function<void()>;

// A child process with its standard output and error collected.
struct ChildRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, 128 + signal, -1 when it could not start
};

// Runs `argv` (found on PATH) with stdin from /dev/null until it ends,
// calling `between` while it runs; killed (SIGKILL, by its pid) after
// `max_ms`.
ChildRun run_child(const std::vector<std::string>& argv, int max_ms, const Between& between = {});

// Starts `argv` in the background with its output thrown away; returns its
// pid, or -1.
pid_t start_child(const std::vector<std::string>& argv);
// Sends SIGTERM to `pid`, then SIGKILL if it has not ended within 2 s, and
// reaps it.
void stop_child(pid_t pid);

// The command line of Hamlib's client for a rigctld at `address`
// ("127.0.0.1:4532", "[::1]:4532"): rigctl -m 2 -r ADDRESS args...
std::vector<std::string> rigctl_command(const std::string& address,
                                        const std::vector<std::string>& args);

// The last line of `text` that is not empty (rigctl's error message).
std::string last_line(const std::string& text);

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_CHILD_PROCESS_H_
