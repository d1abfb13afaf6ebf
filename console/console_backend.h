// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal seam. The console operations keep the screen model and the
// number rules themselves; a backend only shows the model, delivers keys and
// reports the signals that concern the terminal. Two backends exist: ncurses
// for a real terminal, and an in-memory one with a scripted key queue for
// tests. One is chosen at start-up.
//
// A backend never decides to wait. The program's one wait (Console::wait)
// gathers the descriptors to watch, the terminal's input among them, and
// hands them to wait(), the one blocking call, which a backend provides
// because it owns the signal mask (the real terminal) or the script (tests).
#ifndef DDSVFO_CONSOLE_CONSOLE_BACKEND_H_
#define DDSVFO_CONSOLE_CONSOLE_BACKEND_H_

#include <poll.h>

#include <cstdint>
#include <span>
#include <string>

#include "console/screen.h"

namespace ddsvfo {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // Makes the terminal show `screen` (cells, cursor, visibility) and rings
  // the bell for every bell rung since the last call. Called whenever the
  // program is about to wait, and at the end.
  virtual void present(const Screen& screen) = 0;
  // Forgets what the terminal shows and draws the screen last presented
  // again, every cell, its colours and the cursor: for when something else
  // may have written to the terminal (the program was stopped and continued).
  virtual void repaint() {}

  // Keys in PC form: a character code 1..255, or 0 followed by a scan code at
  // the next read. True while a key, or the second half of one, is pending;
  // never waits: it takes what the terminal had sent when the last wait
  // returned (a wait returns at once while more is waiting).
  virtual bool key_available() = 0;
  // The next key: 0 then the scan code for keys without a character.
  // REQUIRES: key_available().
  virtual std::uint8_t read_key() = 0;
  // Whether either Shift key was down with the last key read.
  virtual bool shift_held() = 0;
  // Drops every pending key.
  virtual void drop_keys() = 0;

  // The descriptor the one wait watches (POLLIN) for this terminal's input;
  // -1 when there is none (the in-memory console).
  virtual int input_descriptor() = 0;
  // The one blocking call of the program: returns when one of `watches` is
  // ready (its revents set), a signal the program handles has arrived, or
  // `timeout_ms` has passed (negative: no limit). The real terminal makes it
  // a ppoll, the only place where those signals are let through, so that
  // none can arrive between the caller's look for work and the wait. It may
  // return early (a signal, or its own need to look at input again).
  virtual void wait(std::span<pollfd> watches, int timeout_ms) = 0;

  // True once the operator has pressed the break key (Ctrl-C). Checked at
  // every key read, console write and wait.
  virtual bool break_requested() = 0;
  // SIGHUP or SIGTERM once one of them has come (the first), else 0: the
  // program is asked to end. Stays set.
  virtual int termination_signal() = 0;
  // True, once, after the program was stopped and continued (SIGCONT).
  virtual bool take_continued() = 0;
  // Something else had the terminal while the program was stopped (a shell
  // in cooked mode, perhaps a full-screen program of its own): puts back the
  // program's terminal modes (raw input, full screen, keypad transmit) and
  // repaints the whole screen.
  virtual void resume() = 0;

  // Restores the terminal, writes `farewell` (e.g. "^C\r\n") to it and
  // `report` (may be empty) to standard error, and makes the process end
  // with `status`; the in-memory backend throws ConsoleExit instead so that
  // tests can observe it.
  [[noreturn]] virtual void exit_program(const char* farewell, const char* report,
                                         int status) = 0;
  // As exit_program, but the process dies of `signal_number`, so that the
  // shell sees 128 + that number and a parent can tell how it ended.
  [[noreturn]] virtual void exit_by_signal(const char* farewell, const char* report,
                                           int signal_number) = 0;
};

// What the in-memory backend throws for exit_program and exit_by_signal.
struct ConsoleExit {
  int status;          // as the shell would see it: 128 + signal_number
  int signal_number;   // 0 for an exit
  std::string report;  // what would have gone to standard error
};

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_CONSOLE_BACKEND_H_
