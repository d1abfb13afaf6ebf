// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chip_ad9833.h"

#include "dds/chips.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"

namespace ddsvfo::ad9833 {

namespace {

std::uint16_t fselect(int output_register) { return (output_register & 1) ? kFselect : 0; }

}  // namespace

std::array<std::uint16_t, 8> start_up_words(int output_register) {
  return {static_cast<std::uint16_t>(kB28 | kReset),
          kFreq0, kFreq0, kFreq1, kFreq1,  // LSBs and MSBs of each, 0
          kPhase0, kPhase1,
          static_cast<std::uint16_t>(kB28 | fselect(output_register))};
}

std::array<std::uint16_t, 3> load_words(std::uint32_t tuning_word, int idle_register) {
  const std::uint16_t address = (idle_register & 1) ? kFreq1 : kFreq0;
  return {static_cast<std::uint16_t>(address | (tuning_word & 0x3FFF)),
          static_cast<std::uint16_t>(address | ((tuning_word >> 14) & 0x3FFF)),
          static_cast<std::uint16_t>(kB28 | fselect(idle_register))};
}

std::uint16_t sleep_word(int output_register) {
  return static_cast<std::uint16_t>(kB28 | fselect(output_register) | kSleep1 | kSleep12);
}

std::uint16_t wake_word(int output_register) {
  return static_cast<std::uint16_t>(kB28 | fselect(output_register));
}

}  // namespace ddsvfo::ad9833

// The sequences of the chip table, over the link's line driver, in the
// AD9832's framing: FSYNC low, 16 bits of (data, SCLK low, SCLK high), FSYNC
// high; SCLK rests high, as these chips want it when FSYNC falls.
namespace ddsvfo::ad9833 {

void start_up(DdsLink& link) {
  // One write sets every line: FSYNC and SCLK high, the rest low. From the
  // rest state of a run (the same levels) it makes no edge, where clearing
  // first would take SCLK and FSYNC down together.
  link.lines().set_latch(kFsync | kSclk);
  link.lines().write_latch();
  for (std::uint16_t word : start_up_words(link.freq1_active() ? 1 : 0)) link.send_word(word);
}

void load(DdsLink& link, std::uint32_t tuning_word) {
  const int idle = link.freq1_active() ? 0 : 1;
  for (std::uint16_t word : load_words(tuning_word, idle)) link.send_word(word);
  link.set_freq1_active(idle == 1);
}

void sleep(DdsLink& link) { link.send_word(sleep_word(link.freq1_active() ? 1 : 0)); }

}  // namespace ddsvfo::ad9833
