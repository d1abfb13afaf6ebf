#include "port/recording_port.h"

namespace ddsvfo {

std::string RecordingPort::select_port(std::uint16_t base) {
  base_ = base;
  selected.push_back(base);
  return problem;
}

void RecordingPort::out_byte(std::uint16_t address, std::uint8_t value) {
  if (address == base_) data.push_back(value);
}

std::uint8_t RecordingPort::in_byte(std::uint16_t address) {
  if (address != base_ + 1) return 0xFF;
  ++status_reads;
  if (on_status_read) on_status_read();
  return status;
}

}  // namespace ddsvfo
