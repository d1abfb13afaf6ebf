// SPDX-License-Identifier: GPL-3.0-or-later
// The one place where a port backend's failure becomes a line for the
// operator: which port, why, and the usual fix, e.g.
//   Printer port 2 (0x378) not available: /dev/parport0: Permission denied (add yourself to group lp)
// and its short form on the main screen, the reason without the fix:
//   not available: /dev/parport0: Permission denied
#ifndef DDSVFO_PORT_PORT_MESSAGES_H_
#define DDSVFO_PORT_PORT_MESSAGES_H_

#include <string>

#include "base/status.h"  // errno_text, for the backends
#include "port/printer_ports.h"

namespace ddsvfo {

// "Printer port 2 (0x378)": the port's number and address from its table row.
std::string port_label(const PrinterPort& port);

// "<port_label> not available: <reason>", the line of a failed selection.
std::string port_unavailable(const PrinterPort& port, const std::string& reason);

// "<device> not available: <reason>", for backends that reach the link by
// other means than a printer port, e.g. "GPIO chip gpiochip0".
std::string device_unavailable(const std::string& device, const std::string& reason);

// "not available: <reason>", the screen's short form of the same (describe).
std::string port_not_available(const std::string& reason);

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_MESSAGES_H_
