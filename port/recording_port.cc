// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/recording_port.h"

#include <unistd.h>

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

// Takes what a test wrote to the descriptor (a pipe's read end).
void RecordingPort::take_status_change() {
  ++changes_taken;
  char bytes[64];
  while (change_descriptor >= 0 && ::read(change_descriptor, bytes, sizeof bytes) == sizeof bytes) {
  }
}

}  // namespace ddsvfo
