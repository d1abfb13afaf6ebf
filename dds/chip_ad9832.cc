// SPDX-License-Identifier: GPL-3.0-or-later
// The AD9832/AD9835 sequences of the chip table; the words are listed in
// dds/dds_link.h.
#include "dds/chips.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"

namespace ddsvfo::ad9832 {

namespace {
constexpr std::uint16_t kSleepWord = 0xE000;  // SLEEP
constexpr std::uint16_t kAwakeWord = 0xC000;  // SLEEP, RESET, CLR cleared
}  // namespace

void start_up(DdsLink& link) {
  link.lines().clear_lines(0xFF);
  // FSYNC and SCLK rise together, so that SCLK is already high when the
  // first frame begins: the chip takes a word only after 16 falling edges,
  // and with SCLK low the reset word would get 15.
  link.lines().set_lines(kFsync | kSclk);

  link.send_word(0xF800);
  link.send_word(0xB000);
  link.send_word(kAwakeWord);
  link.load_phase(0, 0);
  link.load_phase(1, 1024);
  link.load_phase(2, 2048);
  link.load_phase(3, 3072);
}

void load(DdsLink& link, std::uint32_t tuning_word) {
  const auto b0 = static_cast<std::uint16_t>(tuning_word & 0xFF);
  const auto b1 = static_cast<std::uint16_t>((tuning_word >> 8) & 0xFF);
  const auto b2 = static_cast<std::uint16_t>((tuning_word >> 16) & 0xFF);
  const auto b3 = static_cast<std::uint16_t>((tuning_word >> 24) & 0xFF);
  // The register on the output is never touched: the idle one is filled and
  // the switch to it is the last word, so the output never glitches.
  if (!link.freq1_active()) {
    link.send_word(0x3400 | b0);
    link.send_word(0x2500 | b1);
    link.send_word(0x3600 | b2);
    link.send_word(0x2700 | b3);
    link.send_word(0x5800);
    link.set_freq1_active(true);
  } else {
    link.send_word(0x3000 | b0);
    link.send_word(0x2100 | b1);
    link.send_word(0x3200 | b2);
    link.send_word(0x2300 | b3);
    link.send_word(0x5000);
    link.set_freq1_active(false);
  }
}

void sleep(DdsLink& link) { link.send_word(kSleepWord); }

// Awake, the chip makes the register on the output, which holds the last
// word sent before the sleep, until the load's switch word.
void wake(DdsLink& link) { link.send_word(kAwakeWord); }

}  // namespace ddsvfo::ad9832
