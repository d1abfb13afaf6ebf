// A printer port without hardware: writes go nowhere (a trace may record
// them), and the status register reads from a small text file so that the
// external VFO selector can be tried by hand.
#ifndef DDSVFO_PORT_PORT_SIM_H_
#define DDSVFO_PORT_PORT_SIM_H_

#include <cstdint>
#include <string>
#include <utility>

#include "port/port_io.h"

namespace ddsvfo {

// The status byte in `text`: hexadecimal with 0x ("0x30") or decimal ("48"),
// surrounding white space allowed. 0xFF (nothing connected, pins high) for
// anything else or a value above 255.
std::uint8_t parse_status_text(const std::string& text);

class SimPort : public PortBackend {
 public:
  // `status_file` "" means no file: every status read gives 0xFF.
  explicit SimPort(std::string status_file) : status_file_(std::move(status_file)) {}

  // Any address of a port is reachable; base 0 (no address) is no port.
  std::string select_port(std::uint16_t base) override;
  void out_byte(std::uint16_t, std::uint8_t) override {}
  // The status file parsed afresh at every read of base + 1; 0xFF when it is
  // missing or unparsable, and for any other address.
  std::uint8_t in_byte(std::uint16_t address) override;

 private:
  std::string status_file_;
  std::uint16_t base_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_SIM_H_
