// The terminal seam. The console operations keep the screen model and the
// number rules themselves; a backend only shows the model and delivers keys.
// Two backends exist: ncurses for a real terminal, and an in-memory one with
// a scripted key queue for tests. One is chosen at start-up.
#ifndef DDSVFO_CONSOLE_CONSOLE_BACKEND_H_
#define DDSVFO_CONSOLE_CONSOLE_BACKEND_H_

#include <cstdint>

#include "console/screen.h"

namespace ddsvfo {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Makes the terminal show `screen` (cells, cursor, visibility) and rings
  // the bell for every bell rung since the last call. Called whenever the
  // program is about to wait for a key, and at the end.
  virtual void present(const Screen& screen) = 0;
  // Forgets what the terminal shows and draws the screen last presented
  // again, every cell, its colours and the cursor: for when something else
  // may have written to the terminal (the program was stopped and continued).
  virtual void repaint() {}

  // Keys in PC form: a character code 1..255, or 0 followed by a scan code at
  // the next read. True while a key, or the second half of one, is pending;
  // never waits.
  virtual bool key_available() = 0;
  // Waits for a key; 0 then the scan code for keys without a character.
  virtual std::uint8_t read_key() = 0;
  // Waits until key_available() or `timeout_ms` has passed (negative: no
  // limit). Returns key_available().
  virtual bool wait_for_key(int timeout_ms) = 0;
  // Whether either Shift key was down with the last key read.
  virtual bool shift_held() = 0;
  // Drops every pending key.
  virtual void drop_keys() = 0;

  // True once the operator has pressed the break key (Ctrl-C). Checked at
  // every key read and console write.
  virtual bool break_requested() = 0;
  // Restores the terminal, writes `farewell` (e.g. "^C\r\n") to it, and
  // makes the process end with `status`; the in-memory backend throws
  // ConsoleExit instead so that tests can observe it.
  [[noreturn]] virtual void exit_program(const char* farewell, int status) = 0;
};

// What the in-memory backend throws for exit_program.
struct ConsoleExit {
  int status;
};

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_CONSOLE_BACKEND_H_
