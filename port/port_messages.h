// The one place where a port backend's failure becomes a line for the
// operator: which port, why, and the usual fix, e.g.
//   Printer port 2 (0x378) not available: /dev/parport0: Permission denied (add yourself to group lp)
#ifndef DDSVFO_PORT_PORT_MESSAGES_H_
#define DDSVFO_PORT_PORT_MESSAGES_H_

#include <cstdint>
#include <string>

namespace ddsvfo {

// "Printer port 2 (0x378)" for an address of the printer-port table,
// "Printer port at 0xD010" for any other.
std::string port_label(std::uint16_t base);

// "<port_label> not available: <reason>".
std::string port_unavailable(std::uint16_t base, const std::string& reason);

// strerror of a positive errno value, e.g. "Permission denied".
std::string errno_text(int error);

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_MESSAGES_H_
