#include "dds/line_driver.h"

#include "core/settings.h"
#include "port/port_io.h"

namespace ddsvfo {

std::uint8_t output_latch = 0;
std::uint64_t* slowdown_count = nullptr;

void slowdown_delay(std::uint16_t count) {
  std::uint16_t counter = 0;
  while (counter != count) {
    ++counter;
    // The empty asm makes the counter's value unknown to the optimiser, so
    // it can neither drop the loop nor replace it by `counter = count`.
    asm volatile("" : "+r"(counter));
  }
  if (slowdown_count) *slowdown_count += counter;
}

namespace {

// The one write and its delay behind the three entries below. Kept inline
// so that the bit operations hold the new latch in a register instead of
// reading back what they just stored.
[[gnu::always_inline]] inline void write_latch(std::uint8_t latch) {
  output_latch = latch;
  io_write_data(static_cast<std::uint8_t>(latch ^ settings.inversion_mask));
  slowdown_delay(settings.slowdown);
}

}  // namespace

void port_write() { write_latch(output_latch); }

void port_set_bits(std::uint8_t bits) {
  write_latch(static_cast<std::uint8_t>(output_latch | bits));
}

void port_clear_bits(std::uint8_t bits) {
  write_latch(static_cast<std::uint8_t>(output_latch & ~bits));
}

int read_select_pins() { return (io_read_status() >> 4) & 3; }

}  // namespace ddsvfo
