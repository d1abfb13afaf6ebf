// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_messages.h"

namespace ddsvfo {

std::string port_label(const PrinterPort& port) {
  return "Printer port " + std::to_string(port.number) + " (" + port.hex + ")";
}

std::string port_unavailable(const PrinterPort& port, const std::string& reason) {
  // The reason ends the line, so a caller adds its fix by appending it to `reason`, as
  // PpdevPort::select_port does.
  return port_label(port) + " " + port_not_available(reason);
}

std::string device_unavailable(const std::string& device, const std::string& reason) {
  return device + " " + port_not_available(reason);
}

// The other two builders use this wording, so a change here alters them too.
std::string port_not_available(const std::string& reason) { return "not available: " + reason; }

}  // namespace ddsvfo
