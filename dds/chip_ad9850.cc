// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chip_ad9850.h"

#include "dds/chips.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"

namespace ddsvfo::ad9850 {

std::uint64_t serial_word(std::uint32_t tuning_word, bool multiplier, bool power_down) {
  return std::uint64_t{tuning_word} | (multiplier ? kMultiplier : 0) |
         (power_down ? kPowerDown : 0);
}

}  // namespace ddsvfo::ad9850

// The sequences of the chip table, over the link's line driver. W_CLK and
// FQ_UD rest low and act on their rising edges; DATA changes only while
// W_CLK is low.
namespace ddsvfo::ad9850 {

namespace {

// The 40 bits of `word`, W0 first, each as (DATA, W_CLK high, W_CLK low),
// then an FQ_UD pulse: 122 port writes.
void send_serial_word(LineDriver& lines, std::uint64_t word) {
  for (int bit = 0; bit < kWordLength; ++bit) {
    if ((word >> bit) & 1) {
      lines.set_lines(kSdata);
    } else {
      lines.clear_lines(kSdata);
    }
    lines.set_lines(kSclk);
    lines.clear_lines(kSclk);
  }
  lines.set_lines(kFsync);
  lines.clear_lines(kFsync);
}

}  // namespace

void start_up(DdsLink& link) {
  LineDriver& lines = link.lines();
  lines.clear_lines(0xFF);
  // Serial mode: the W_CLK pulse loads the strapped W0 (xxxxx011), the
  // FQ_UD pulse after it switches the load mode. A chip already in serial
  // mode takes the pulse as one bit and a short word, which the next word
  // replaces.
  lines.set_lines(kSclk);
  lines.clear_lines(kSclk);
  lines.set_lines(kFsync);
  lines.clear_lines(kFsync);
  send_serial_word(lines, serial_word(0, link.chip().multiplier, false));
}

void load(DdsLink& link, std::uint32_t tuning_word) {
  send_serial_word(link.lines(), serial_word(tuning_word, link.chip().multiplier, false));
}

void sleep(DdsLink& link) {
  send_serial_word(link.lines(), serial_word(link.last_word(), link.chip().multiplier, true));
}

}  // namespace ddsvfo::ad9850
