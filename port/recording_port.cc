#include "port/recording_port.h"

namespace ddsvfo {

Status RecordingPort::select_port(const PrinterPort& port) {
  selected.push_back(port.address);
  return problem.empty() ? Status::OK() : Status::IOError(problem);
}

std::uint8_t RecordingPort::read_status() {
  ++status_reads;
  if (on_status_read) on_status_read();
  return status;
}

}  // namespace ddsvfo
