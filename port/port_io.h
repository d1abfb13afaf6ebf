// The printer-port seam: the two platform operations everything above runs
// on, and the backend behind them. A backend reaches one printer port at a
// time (ppdev, direct I/O, a simulator, or a recorder in tests); it is chosen
// at start-up and told which port to reach whenever the DDS is initialised.
#ifndef DDSVFO_PORT_PORT_IO_H_
#define DDSVFO_PORT_PORT_IO_H_

#include <cstdint>
#include <string>

namespace ddsvfo {

class PortBackend {
 public:
  virtual ~PortBackend() = default;

  // Makes the port whose data register is at `base` the one later accesses
  // reach, releasing the previous one if it differs. Returns "" when the
  // port can be reached, else one line for the operator saying why not and
  // the usual fix. An unreachable port drops writes and reads 0xFF.
  virtual std::string select_port(std::uint16_t base) = 0;
  // One byte to the I/O address; only the data register (base) is written.
  virtual void out_byte(std::uint16_t address, std::uint8_t value) = 0;
  // One byte from the I/O address; only the status register (base + 1) is read.
  virtual std::uint8_t in_byte(std::uint16_t address) = 0;
  // End of a complete operation (initialisation or frequency load): a good
  // moment to flush buffered traces.
  virtual void flush() {}
};

// Chooses the backend for every later access. The backend must outlive its use.
void port_io_attach(PortBackend* backend);
PortBackend* port_io_backend();

// The two platform operations. Without an attached backend a write goes
// nowhere and a read gives 0xFF, as on a PC without that port.
void io_out_byte(std::uint16_t address, std::uint8_t value);
std::uint8_t io_in_byte(std::uint16_t address);
// Tells the attached backend that a complete operation has ended.
void io_flush();

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_IO_H_
