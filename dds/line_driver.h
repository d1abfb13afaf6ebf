// SPDX-License-Identifier: GPL-3.0-or-later
// The printer-port line driver: a software copy of the data register, single
// data lines set and cleared through it, every write put through the
// inversion mask and followed by the slow-down delay, and the two status
// lines that select a VFO from outside.
//
//   latch bit  value  pin  DDS signal   driven
//        0     0x01    2   SDATA        yes
//        1     0x02    3   SCLK         yes
//        2     0x04    4   FSYNC        yes
//        3     0x08    5   FSELECT      no, 0 from the first initialisation on
//        4     0x10    6   PSEL0        no, likewise
//        5     0x20    7   PSEL1        no, likewise
//      6, 7 0x40,0x80 8, 9 (none)       no, likewise
//   Pins 18-25 are ground. Inputs: status bit 5 = pin 12, bit 4 = pin 13.
#ifndef DDSVFO_DDS_LINE_DRIVER_H_
#define DDSVFO_DDS_LINE_DRIVER_H_

#include <cstdint>

#include "core/settings.h"
#include "port/port_io.h"

namespace ddsvfo {

inline constexpr std::uint8_t kSdata = 0x01;
inline constexpr std::uint8_t kSclk = 0x02;
inline constexpr std::uint8_t kFsync = 0x04;

// The slow-down delay: a busy loop counting a 16-bit counter from 0 up to
// `count`, which the optimiser may neither remove nor collapse. Its cost
// grows linearly with `count`; 0 makes one comparison and no increment.
// Returns the increments it made, taken from the loop's own counter.
inline std::uint16_t slowdown_delay(std::uint16_t count);

// The line driver of one link: the copy of the data register (the latch)
// and the port and the settings record it writes through.
class LineDriver {
 public:
  // `settings` gives the inversion mask and the slow-down, read at every
  // write. Both must outlive the driver.
  LineDriver(PortIo& port, const VfoSettings& settings) : port_(port), settings_(settings) {}

  // The four operations below are the link's hot path (50 writes a word),
  // so they are defined inline at the end of this header: the protocol's
  // frames then make one call per write, into the port seam.

  // Writes latch XOR settings.inversion_mask to the data register of the
  // port that the link's initialisation selected, then runs the slow-down
  // delay. Mask and slowdown are read at every write.
  inline void write_latch();
  // latch |= lines, then write_latch (always, also when nothing changes).
  inline void set_lines(std::uint8_t lines);
  // latch &= ~lines, then write_latch (always).
  inline void clear_lines(std::uint8_t lines);

  // The levels wanted on the eight data lines, before inversion. Starts 0.
  std::uint8_t latch() const { return latch_; }
  void set_latch(std::uint8_t levels) { latch_ = levels; }

  // Where every slow-down delay adds the increments it made; null, as in
  // the program, counts nothing. Lets a test see that each write was
  // followed by exactly one full delay.
  void count_slowdown_in(std::uint64_t* count) { slowdown_count_ = count; }

  // One read of the status register's select pins (port/printer_ports.h):
  // bit 1 = pin 12, bit 0 = pin 13. No delay; the mask does not apply.
  int read_select_pins() {
    const std::uint8_t status = port_.read_status();
    return ((status & kStatusPin12) != 0 ? 2 : 0) | ((status & kStatusPin13) != 0 ? 1 : 0);
  }

 private:
  PortIo& port_;
  const VfoSettings& settings_;
  std::uint8_t latch_ = 0;
  std::uint64_t* slowdown_count_ = nullptr;
};

inline std::uint16_t slowdown_delay(std::uint16_t count) {
  std::uint16_t counter = 0;
  while (counter != count) {
    ++counter;
    // The empty asm makes the counter's value unknown to the optimiser, so
    // it can neither drop the loop nor replace it by `counter = count`.
    asm volatile("" : "+r"(counter));
  }
  return counter;
}

inline void LineDriver::write_latch() {
  port_.write_data(static_cast<std::uint8_t>(latch_ ^ settings_.inversion_mask));
  const std::uint16_t increments = slowdown_delay(settings_.slowdown);
  if (slowdown_count_) *slowdown_count_ += increments;
}

inline void LineDriver::set_lines(std::uint8_t lines) {
  latch_ = static_cast<std::uint8_t>(latch_ | lines);
  write_latch();
}

inline void LineDriver::clear_lines(std::uint8_t lines) {
  latch_ = static_cast<std::uint8_t>(latch_ & ~lines);
  write_latch();
}

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_LINE_DRIVER_H_
