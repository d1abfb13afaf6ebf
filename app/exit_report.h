// SPDX-License-Identifier: GPL-3.0-or-later
// What a run says on standard error once the terminal is given back: the
// port's losses (trace lines a slow reader or a full disk dropped), each as
// a line of its own after the program's name.
#ifndef DDSVFO_APP_EXIT_REPORT_H_
#define DDSVFO_APP_EXIT_REPORT_H_

#include <string>

#include "port/port_io.h"

namespace ddsvfo {

// Flushes `port`, then gives "ddsvfo: LINE\n" for each line of its losses;
// "" when nothing was lost.
std::string port_exit_report(PortIo& port);

}  // namespace ddsvfo

#endif  // DDSVFO_APP_EXIT_REPORT_H_
