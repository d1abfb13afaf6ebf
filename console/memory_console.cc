// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/memory_console.h"

#include <poll.h>

#include <csignal>

namespace ddsvfo {

namespace {
constexpr long kMaxIdleCalls = 100000;
}

void MemoryConsole::push_char(std::uint8_t code, bool shift) { keys_.push_back({code, shift}); }

// Both entries carry the shift state, so shift_held is right after either read. The pair counts as
// two in pending().
void MemoryConsole::push_extended(std::uint8_t scan_code, bool shift) {
  keys_.push_back({0, shift});
  keys_.push_back({scan_code, shift});
}

void MemoryConsole::push_text(std::string_view text) {
  for (char c : text) push_char(static_cast<std::uint8_t>(c));
}

bool MemoryConsole::key_available() { return !keys_.empty(); }

std::uint8_t MemoryConsole::read_key() {
  if (keys_.empty()) throw ScriptExhausted{};
  const Key key = keys_.front();
  keys_.pop_front();
  shift_ = key.shift;
  idle_calls_ = 0;
  return key.code;
}

void MemoryConsole::send_signal(int signal_number) {
  // The first SIGHUP or SIGTERM is kept; later ones change nothing.
  if ((signal_number == SIGHUP || signal_number == SIGTERM) && termination_ == 0) {
    termination_ = signal_number;
  } else if (signal_number == SIGCONT) {
    continued_ = true;
  }
}

void MemoryConsole::wait(std::span<pollfd> watches, int timeout_ms) {
  ++waits_;
  last_timeout_ms_ = timeout_ms;
  // Cleared before any return, so the caller never sees old readiness when poll is not reached.
  for (pollfd& watch : watches) watch.revents = 0;
  if (something_pending()) return;
  // A zero timeout only samples the descriptors. An error from poll (-1) counts as nothing ready.
  if (!watches.empty() && ::poll(watches.data(), watches.size(), 0) > 0) {
    idle_calls_ = 0;
    return;
  }
  if (on_idle) on_idle();
  // What the hook made ready ends the wait, as it would a real one.
  if (something_pending() || (!watches.empty() && ::poll(watches.data(), watches.size(), 0) > 0)) {
    idle_calls_ = 0;
    return;
  }
  // An untimed wait throws at once, without counting. For timed ones, 100000 idle waits in a row
  // return and the next throws.
  if (timeout_ms < 0 || ++idle_calls_ > kMaxIdleCalls) throw ScriptExhausted{};
}

// Reading clears the flag, so several SIGCONTs before one call are reported once.
bool MemoryConsole::take_continued() {
  const bool continued = continued_;
  continued_ = false;
  return continued;
}

void MemoryConsole::resume() {
  ++resumes_;
  repaint();
}

void MemoryConsole::exit_program(const char*, const char* report, int status) {
  throw ConsoleExit{status, 0, report};
}

void MemoryConsole::exit_by_signal(const char*, const char* report, int signal_number) {
  // 128 plus the signal number is the shell's convention: SIGTERM (15) gives 143.
  throw ConsoleExit{128 + signal_number, signal_number, report};
}

}  // namespace ddsvfo
