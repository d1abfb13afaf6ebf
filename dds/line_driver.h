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

// The levels wanted on the eight data lines, before inversion.
extern std::uint8_t output_latch;

// The four operations below are the link's hot path (50 writes a word), so
// they are defined inline at the end of this header: the protocol's frames
// then make one call per write, into the port seam.

// Writes output_latch XOR settings.inversion_mask to the data register of the
// port that dds_initialise selected, then runs the slow-down delay. Mask and
// slowdown are read at every write.
inline void port_write();
// output_latch |= bits, then port_write (always, also when nothing changes).
inline void port_set_bits(std::uint8_t bits);
// output_latch &= ~bits, then port_write (always).
inline void port_clear_bits(std::uint8_t bits);

// The slow-down delay: a busy loop counting a 16-bit counter from 0 up to
// `count`, which the optimiser may neither remove nor collapse. Its cost
// grows linearly with `count`; 0 makes one comparison and no increment.
inline void slowdown_delay(std::uint16_t count);

// Where every slow-down delay adds the increments it made, taken from the
// loop's own counter when it stops; null, as in the program, counts nothing.
// Lets a test see that each write was followed by exactly one full delay.
extern std::uint64_t* slowdown_count;

// One read of the status register: (status >> 4) & 3, i.e. bit 1 = pin 12,
// bit 0 = pin 13. No delay; the mask does not apply.
int read_select_pins();

inline void slowdown_delay(std::uint16_t count) {
  std::uint16_t counter = 0;
  while (counter != count) {
    ++counter;
    // The empty asm makes the counter's value unknown to the optimiser, so
    // it can neither drop the loop nor replace it by `counter = count`.
    asm volatile("" : "+r"(counter));
  }
  if (slowdown_count) *slowdown_count += counter;
}

inline void port_write() {
  io_write_data(static_cast<std::uint8_t>(output_latch ^ settings.inversion_mask));
  slowdown_delay(settings.slowdown);
}

inline void port_set_bits(std::uint8_t bits) {
  output_latch = static_cast<std::uint8_t>(output_latch | bits);
  port_write();
}

inline void port_clear_bits(std::uint8_t bits) {
  output_latch = static_cast<std::uint8_t>(output_latch & ~bits);
  port_write();
}

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_LINE_DRIVER_H_
