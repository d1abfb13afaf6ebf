// A fake of the libftdi layer for tests of the FTDI backend: a device in
// synchronous bit-bang mode that reads back one byte for every byte written,
// every call recorded as a line of text, in order, and errors that the test
// queues per operation or an unplugged device.
//   open i:0x0403:0x6001   latency 1   bitmode 07 sync   baudrate 34090
//   flush   write 250   read 250 -> 250   pins   close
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
  // or 0; an operation with no answer queued succeeds.
  std::map<std::string, std::deque<int>> answers;
  bool unplugged = false;     // every later call fails, as after a pull of the cable
  std::uint8_t pins = 0xFF;   // what read_pins reads
  int read_limit = 4096;      // at most this many bytes per read_data
  std::vector<std::vector<std::uint8_t>> writes;  // the bytes of every write that went out
  bool record_bytes = true;   // false: writes only counted, for benchmarks
  bool is_open = false;
  long transfers = 0;         // write_data, read_data and read_pins calls

  int open(const std::string& description) override;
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

  std::vector<std::uint8_t> unread_;  // read-back bytes not fetched yet
  std::string error_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_FAKE_FTDI_CALLS_H_
