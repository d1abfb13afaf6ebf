/*
 * Keeps the output latch and reads status bits 5 and 4 as a number from 0 to 3.
 */
#include "dds/line_driver.h"

namespace ddsvfo {

std::uint8_t output_latch = 0;
std::uint64_t* slowdown_count = nullptr;

int read_select_pins() { return (io_read_status() >> 4) & 3; }

}  // namespace ddsvfo
