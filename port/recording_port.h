// SPDX-License-Identifier: GPL-3.0-or-later
// A port backend for tests: records every data-register write and every
// port selection, and answers status reads from a value the test sets.
#ifndef DDSVFO_PORT_RECORDING_PORT_H_
#define DDSVFO_PORT_RECORDING_PORT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "port/port_io.h"

namespace ddsvfo {

class RecordingPort : public PortBackend {
 public:
  std::vector<std::uint8_t> data;       // bytes written to the data register, in order
  std::vector<std::uint16_t> selected;  // the address of every port selected, in order
  std::uint8_t status = 0xFF;           // what a read of the status register returns
  int status_reads = 0;
  int flushes = 0;
  std::string problem;                  // the message of select_port's failure, "" for none
  std::string description = "recorded"; // what describe answers
  bool reachable = true;                // what available answers
  std::function<void()> on_status_read; // called before each status read, may change `status`
  std::function<void()> on_write;       // called after each data-register write
  int change_descriptor = -1;           // what status_change_descriptor answers
  int changes_taken = 0;                // calls of take_status_change

  Status select_port(const PrinterPort& port) override;
  void write_data(std::uint8_t value) override {
    data.push_back(value);
    if (on_write) on_write();
  }
  std::uint8_t read_status() override;
  void flush() override { ++flushes; }
  std::string describe() const override { return description; }
  bool available() const override { return reachable; }
  int status_change_descriptor() override { return change_descriptor; }
  void take_status_change() override;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_RECORDING_PORT_H_
