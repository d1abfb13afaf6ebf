// SPDX-License-Identifier: GPL-3.0-or-later
// An in-memory console backend for tests: presents nothing (tests read the
// screen model through Console::screen()), takes its keys and signals from a
// script, and throws ConsoleExit where a terminal would end the program.
#ifndef DDSVFO_CONSOLE_MEMORY_CONSOLE_H_
#define DDSVFO_CONSOLE_MEMORY_CONSOLE_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "console/console_backend.h"

namespace ddsvfo {

// Thrown by a blocking read or wait when the script has run out of keys and
// no idle hook supplied more: the test's script is incomplete.
struct ScriptExhausted {};

class MemoryConsole : public ConsoleBackend {
 public:
  // Queues one key: a character code, or an extended key as its scan code
  // (queued as 0 then the code). `shift` is what shift_held reports while
  // this key is the last one read.
  void push_char(std::uint8_t code, bool shift = false);
  void push_extended(std::uint8_t scan_code, bool shift = false);
  void push_text(std::string_view text);  // one push_char per character
  // Ctrl-C: the next key read, console write or wait ends the program.
  void press_break() { break_ = true; }
  // A signal from outside, as the real terminal reports it: SIGHUP and
  // SIGTERM ask the program to end, SIGCONT says it was stopped and
  // continued. Others are not reported.
  void send_signal(int signal_number);

  // Called when a wait finds nothing (no key, signal or ready watch); it may
  // queue keys, send signals or change the world (e.g. the status pins). A
  // timed wait returns after it; an untimed one throws ScriptExhausted if
  // the hook brought nothing. Timed waits also throw after 100000 idle calls
  // in a row, so a loop that never ends fails instead of hanging. The
  // watches are polled without waiting, so that real descriptors (a pipe, a
  // socket) work in tests.
  std::function<void()> on_idle;

  std::size_t pending() const { return keys_.size(); }
  int resumes() const { return resumes_; }
  int waits() const { return waits_; }
  // The timeout of the last wait, in ms; -1 for none.
  int last_timeout_ms() const { return last_timeout_ms_; }

  // The screen as last presented (shown to a terminal).
  const Screen& presented() const { return presented_; }

  void present(const Screen& screen) override { presented_ = screen; }
  void repaint() override { ++repaints_; }
  bool key_available() override;
  std::uint8_t read_key() override;
  bool shift_held() override { return shift_; }
  void drop_keys() override { keys_.clear(); }
  int input_descriptor() override { return -1; }
  void wait(std::span<pollfd> watches, int timeout_ms) override;
  bool break_requested() override { return break_; }
  int termination_signal() override { return termination_; }
  bool take_continued() override;
  void resume() override;
  [[noreturn]] void exit_program(const char* farewell, const char* report, int status) override;
  [[noreturn]] void exit_by_signal(const char* farewell, const char* report,
                                   int signal_number) override;

 private:
  struct Key {
    std::uint8_t code;
    bool shift;
  };
  std::deque<Key> keys_;
  // Something a wait returns for, without having to ask the script.
  bool something_pending() const { return !keys_.empty() || break_ || termination_ != 0 || continued_; }

  bool shift_ = false;
  bool break_ = false;
  int termination_ = 0;
  bool continued_ = false;
  int repaints_ = 0;
  Screen presented_;
  int resumes_ = 0;
  int waits_ = 0;
  int last_timeout_ms_ = -1;
  long idle_calls_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_MEMORY_CONSOLE_H_
