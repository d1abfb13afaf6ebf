// A printer port without hardware: writes go nowhere (a trace may record
// them), and the status register reads from a small text file so that the
// external VFO selector can be tried by hand.
#ifndef DDSVFO_PORT_PORT_SIM_H_
#define DDSVFO_PORT_PORT_SIM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "port/port_backends.h"
#include "port/port_io.h"

namespace ddsvfo {

// The status byte in `text`: hexadecimal with 0x ("0x30") or decimal ("48"),
// surrounding white space allowed. 0xFF (nothing connected, pins high) for
// anything else or a value above 255.
std::uint8_t parse_status_text(const std::string& text);

// The backend of --port=sim; its option "status-file" names the SimPort's
// `status_file`.
std::unique_ptr<PortBackend> make_sim_port(const PortBackendValues& values, std::string* error);

class SimPort : public PortBackend {
 public:
  // `status_file` "" means no file: every status read gives 0xFF.
  explicit SimPort(std::string status_file) : status_file_(std::move(status_file)) {}

  // Every port is reachable.
  std::string select_port(const PrinterPort&) override {
    selected_ = true;
    return "";
  }
  void write_data(std::uint8_t) override {}
  // The status file parsed afresh at every read; 0xFF when it is missing or
  // unparsable.
  std::uint8_t read_status() override;
  std::string describe() const override { return "simulated"; }

 private:
  std::string status_file_;
  bool selected_ = false;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_SIM_H_
