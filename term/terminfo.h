// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's capabilities as terminfo describes them, in the form the
// painter uses: strings ready to write, parameters applied through the
// terminal's own templates. Kept apart from the terminal console because
// <term.h> names a macro after every capability.
#ifndef DDSVFO_TERM_TERMINFO_H_
#define DDSVFO_TERM_TERMINFO_H_

#include <string>

#include "term/terminal_painter.h"

namespace ddsvfo {

// The capabilities of the terminal curses has set up (after newterm).
TerminalCapabilities current_terminal_capabilities();

// One capability of the current terminal, ready to write (padding removed);
// empty when the terminal lacks it.
std::string capability_string(const char* name);

// The capabilities of terminal type `term`; false when terminfo does not
// know it or it cannot position the cursor. For tests and benchmarks, which
// run no curses screen: it replaces curses' current terminal.
[[nodiscard]] bool terminfo_capabilities(const std::string& term, TerminalCapabilities* caps);

}  // namespace ddsvfo

#endif  // DDSVFO_TERM_TERMINFO_H_
