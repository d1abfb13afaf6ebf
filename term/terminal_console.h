// SPDX-License-Identifier: GPL-3.0-or-later
// The console backend for a real terminal, set up through ncurses (the tty
// modes, the terminfo entry; the painter writes the screen itself). Shows
// the 80 x 25 screen model at the top left of the terminal (blue around it
// when the terminal is larger; what fits, and a notice, when it is smaller
// than 80 x 24), translates the terminal's keys into PC key codes, and makes
// Ctrl-C the break key. While it is open, SIGINT, SIGTERM, SIGHUP, SIGCONT
// and SIGWINCH are let through only inside the wait. The terminal is
// restored however the program ends: normal exit, break, SIGTERM or SIGHUP
// after the save, or a fatal signal (SIGQUIT, SIGSEGV, SIGABRT and the
// like), of which the process then dies.
#ifndef DDSVFO_TERM_TERMINAL_CONSOLE_H_
#define DDSVFO_TERM_TERMINAL_CONSOLE_H_

#include <memory>
#include <string>

#include "base/status.h"
#include "console/console_backend.h"

namespace ddsvfo {

// Takes over the terminal on standard input and output into `*console`.
// Fails with a one-line reason when they are not a terminal or the terminal
// type is unusable; nothing has been written to the terminal then.
Status open_terminal_console(std::unique_ptr<ConsoleBackend>* console);

}  // namespace ddsvfo

#endif  // DDSVFO_TERM_TERMINAL_CONSOLE_H_
