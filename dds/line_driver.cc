#include "dds/line_driver.h"

#include "core/settings.h"
#include "port/port_io.h"

namespace ddsvfo {

std::uint16_t port_base = 0;
std::uint8_t output_latch = 0;
std::uint64_t slowdown_increments = 0;

void slowdown_delay(std::uint16_t count) {
  std::uint16_t counter = 0;
  while (counter != count) {
    ++counter;
    // The empty asm makes the counter's value unknown to the optimiser, so
    // it can neither drop the loop nor replace it by `counter = count`.
    asm volatile("" : "+r"(counter));
  }
  slowdown_increments += counter;
}

void port_write() {
  io_out_byte(port_base, static_cast<std::uint8_t>(output_latch ^ settings.inversion_mask));
  slowdown_delay(settings.slowdown);
}

void port_set_bits(std::uint8_t bits) {
  output_latch = static_cast<std::uint8_t>(output_latch | bits);
  port_write();
}

void port_clear_bits(std::uint8_t bits) {
  output_latch = static_cast<std::uint8_t>(output_latch & ~bits);
  port_write();
}

int read_select_pins() {
  const std::uint8_t status = io_in_byte(static_cast<std::uint16_t>(port_base + 1));
  return (status >> 4) & 3;
}

}  // namespace ddsvfo
