// The printer port through x86 I/O ports, only when asked for: ioperm on
// the port's three registers (root or CAP_SYS_RAWIO, and no kernel
// lockdown), then outb to the data register and inb from the status one.
#ifndef DDSVFO_PORT_PORT_DIRECT_H_
#define DDSVFO_PORT_PORT_DIRECT_H_

#include <cstdint>
#include <string>

#include "port/port_io.h"
#include "port/sys_calls.h"

namespace ddsvfo {

class DirectPort : public PortBackend {
 public:
  explicit DirectPort(SysCalls& sys) : sys_(sys) {}
  ~DirectPort() override;
  DirectPort(const DirectPort&) = delete;
  DirectPort& operator=(const DirectPort&) = delete;

  // Asks for the three registers at `base`, giving back those of the
  // previous port. Base 0 (no address) is never asked for.
  std::string select_port(std::uint16_t base) override;
  // outb to the selected base; dropped without permission.
  void out_byte(std::uint16_t address, std::uint8_t value) override;
  // inb from base + 1; 0xFF without permission.
  std::uint8_t in_byte(std::uint16_t address) override;

 private:
  void release();

  SysCalls& sys_;
  std::uint16_t base_ = 0;
  bool granted_ = false;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_DIRECT_H_
