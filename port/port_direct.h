// SPDX-License-Identifier: GPL-3.0-or-later
// The printer port through x86 I/O ports, only when asked for: ioperm on
// the port's three registers (root or CAP_SYS_RAWIO, and no kernel
// lockdown), then outb to the data register and inb from the status one.
#ifndef DDSVFO_PORT_PORT_DIRECT_H_
#define DDSVFO_PORT_PORT_DIRECT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "port/port_backends.h"
#include "port/port_io.h"
#include "port/sys_calls.h"

namespace ddsvfo {

// The backend of --port=direct over the real system calls; it takes no
// options.
Status make_direct_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend);

class DirectPort : public PortBackend {
 public:
  explicit DirectPort(SysCalls& sys) : sys_(sys) {}
  ~DirectPort() override;
  DirectPort(const DirectPort&) = delete;
  DirectPort& operator=(const DirectPort&) = delete;

  // Asks for the port's three registers, giving back those of the previous
  // port.
  Status select_port(const PrinterPort& port) override;
  // outb to the data register; dropped without permission.
  void write_data(std::uint8_t value) override;
  // inb from the status register; 0xFF without permission.
  std::uint8_t read_status() override;
  // The port's first address, "I/O ports 0x378 (direct)".
  std::string describe() const override;
  bool available() const override { return granted_; }

 private:
  void release();

  SysCalls& sys_;
  std::uint16_t base_ = 0;
  const char* hex_ = "";  // base_ as the screen shows it
  bool granted_ = false;
  std::string problem_ = "no port selected";  // why the last selection failed
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_DIRECT_H_
