// An in-memory console backend for tests: presents nothing (tests read the
// screen model through console_screen()), takes its keys from a script, and
// throws ConsoleExit where a terminal would end the program.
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
  // Ctrl-C: the next key read or console write ends the program.
  void press_break() { break_ = true; }

  // Called when a wait finds no key; it may queue keys or change the world
  // (e.g. the status pins). A timed wait with an empty queue returns false
  // after it; an untimed one throws ScriptExhausted if the hook queued
  // nothing. Timed waits also throw after 100000 idle calls in a row, so a
  // loop that never ends fails instead of hanging.
  std::function<void()> on_idle;

  std::size_t pending() const { return keys_.size(); }
  int presents() const { return presents_; }

  void present(const Screen& screen) override;
  bool key_available() override;
  std::uint8_t read_key() override;
  bool wait_for_key(int timeout_ms) override;
  bool shift_held() override { return shift_; }
  void drop_keys() override { keys_.clear(); }
  bool break_requested() override { return break_; }
  [[noreturn]] void exit_program(const char* farewell, int status) override;

 private:
  struct Key {
    std::uint8_t code;
    bool shift;
  };
  std::deque<Key> keys_;
  bool shift_ = false;
  bool break_ = false;
  int presents_ = 0;
  long idle_calls_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_MEMORY_CONSOLE_H_
