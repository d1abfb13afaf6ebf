#include "port/recording_port.h"

namespace ddsvfo {

std::string RecordingPort::select_port(const PrinterPort& port) {
  selected.push_back(port.address);
  return problem;
}

std::uint8_t RecordingPort::read_status() {
  ++status_reads;
  if (on_status_read) on_status_read();
  return status;
}

}  // namespace ddsvfo
