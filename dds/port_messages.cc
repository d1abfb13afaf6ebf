/*
 * Builds the texts that name a printer port: a base address found among ports 1 to 3 gets its
 * number, any other just its hex address, and a failure text appends the reason to that label.
 */
#include "dds/port_messages.h"

#include <cstdio>
#include <cstring>

#include "dds/line_driver.h"

namespace ddsvfo {

std::string port_label(std::uint16_t base) {
  char text[48];
  for (int number = 1; number <= 3; ++number) {
    if (printer_port_address(number) == base) {
      std::snprintf(text, sizeof text, "Printer port %d (0x%X)", number, unsigned{base});
      return text;
    }
  }
  std::snprintf(text, sizeof text, "Printer port at 0x%X", unsigned{base});
  return text;
}

std::string port_unavailable(std::uint16_t base, const std::string& reason) {
  return port_label(base) + " not available: " + reason;
}

// The text is copied into the returned string, so a later strerror call cannot change it.
std::string errno_text(int error) { return std::strerror(error); }

}  // namespace ddsvfo
