#include "port/port_messages.h"

#include <cstdio>
#include <cstring>

#include "base/hex.h"
#include "port/printer_ports.h"

namespace ddsvfo {

std::string port_label(std::uint16_t base) {
  char text[48];
  for (const PrinterPort& port : kPrinterPorts) {
    if (port.address == base) {
      std::snprintf(text, sizeof text, "Printer port %d (%s)", port.number, port.hex);
      return text;
    }
  }
  return "Printer port at 0x" + format_hex(base);
}

std::string port_unavailable(std::uint16_t base, const std::string& reason) {
  return port_label(base) + " not available: " + reason;
}

std::string errno_text(int error) { return std::strerror(error); }

}  // namespace ddsvfo
