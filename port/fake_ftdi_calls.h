// SPDX-License-Identifier: GPL-3.0-or-later
// A fake of the libftdi layer for tests of the FTDI backend: a device in
// synchronous bit-bang mode, every call recorded as a line of text, in
// order, and errors that the test queues per operation or an unplugged
// device.
//   open i:0x0403:0x6001   open i:0x0403:0x6010 B   latency 1
//   bitmode 07 sync   baudrate 34090   flush   write 250   write 250 -> 100
//   read 250 -> 250   read 250 -> 0   pins   close
//
// It fails as libftdi does: a write may take fewer bytes than it was given
// (write_limit), a write that times out (5 s in libftdi) fails at once with
// libftdi's -1, and a read that finds no byte clocked yet gets 0 (a USB
// packet of only the two modem-status bytes): `empty_reads` such reads come
// before each one that brings bytes, and a stuck chip gives nothing but
// them. A loop that keeps reading a stuck chip fails the test after 100000
// empty reads in a row instead of hanging. Each byte read back is the pins
// as the chip sampled them for one byte written: the outputs' levels before
// that byte took effect, and the inputs (`pins`).
#ifndef DDSVFO_PORT_FAKE_FTDI_CALLS_H_
#define DDSVFO_PORT_FAKE_FTDI_CALLS_H_

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "port/ftdi_calls.h"

namespace ddsvfo {

class FakeFtdiCalls : public FtdiCalls {
 public:
  std::vector<std::string> calls;
  // Per operation ("open", "latency", "bitmode", "baudrate", "flush",
  // "write", "read", "pins"): the answers of its next calls, a negative code
  // or 0; an operation with no answer queued succeeds. A write answered -1
  // is a write timeout.
  std::map<std::string, std::deque<int>> answers;
  bool unplugged = false;     // every later call fails, as after a pull of the cable
  bool driver_holds = false;  // the kernel's ftdi_sio keeps the chip: open fails
  int channels = 1;           // A only (FT232R); 2 for an FT2232, 4 for an FT4232
  std::uint8_t pins = 0xFF;   // the levels outside drives on the inputs
  int write_limit = 4096;     // at most this many bytes taken per write_data
  int read_limit = 4096;      // at most this many bytes per read_data
  int empty_reads = 0;        // status-only reads before each read with bytes
  bool stuck = false;         // the chip clocks nothing out: reads get 0
  std::vector<std::vector<std::uint8_t>> writes;  // the bytes of every write that went out
  bool record_bytes = true;   // false: writes only counted, for benchmarks
  bool is_open = false;
  long transfers = 0;         // write_data, read_data and read_pins calls

  int open(const std::string& description, int channel) override;
  void close() override;
  int set_latency_timer(std::uint8_t milliseconds) override;
  int set_bitmode(std::uint8_t outputs, std::uint8_t mode) override;
  int set_baudrate(int rate) override;
  int flush_buffers() override;
  int write_data(const std::uint8_t* data, int size) override;
  int read_data(std::uint8_t* data, int size) override;
  int read_pins(std::uint8_t* pins_out) override;
  std::string error_text() override { return error_; }

  // Every byte written, in order: the levels the pins took.
  std::vector<std::uint8_t> all_written() const;

 private:
  int answer(const std::string& operation);
  int fail(const char* text);
  std::uint8_t sample() const;  // the pins now

  std::vector<std::uint8_t> unread_;  // read-back bytes not fetched yet
  std::uint8_t outputs_ = 0;          // the bit mode's output pins
  std::uint8_t levels_ = 0;           // what the outputs drive
  int empty_left_ = 0;                // status-only reads before the next bytes
  long empty_in_a_row_ = 0;
  std::string error_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_FAKE_FTDI_CALLS_H_
