// SPDX-License-Identifier: GPL-3.0-or-later
// The AD9833 family: the model's reading of the lines and registers, and the
// words of the start-up, the loads and sleep as that chip takes them.
#include <gtest/gtest.h>

#include <vector>

#include "dds/ad9833_model.h"
#include "dds/chip_ad9833.h"

namespace ddsvfo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words = std::vector<std::uint16_t>;

// Line levels as the chip sees them: bit 0 SDATA, bit 1 SCLK, bit 2 FSYNC.
constexpr std::uint8_t D = 0x01, C = 0x02, F = 0x04;

// One transfer as an SPI port in mode 2 makes it: SCLK idles high, data
// changes while it is high, FSYNC low around `bits` bits of `value`, MSB
// first.
Bytes transfer(std::uint64_t value, int bits = 16) {
  Bytes lines = {C};
  for (int i = bits - 1; i >= 0; --i) {
    const std::uint8_t d = ((value >> i) & 1) ? D : 0;
    lines.push_back(C | d);
    lines.push_back(d);  // falling edge: the chip samples
  }
  lines.push_back(C);
  lines.push_back(F | C);
  return lines;
}

Words all(const auto& words) { return Words(words.begin(), words.end()); }

Ad9833Model fed(const Words& words, bool has_select_pins = false, std::uint8_t mask = 0) {
  Ad9833Model chip(has_select_pins);
  chip.feed(static_cast<std::uint8_t>((F | C) ^ mask), mask);
  for (std::uint16_t w : words) {
    for (std::uint8_t lines : transfer(w)) chip.feed(lines ^ mask, mask);
  }
  return chip;
}

TEST(Ad9833Model, TakesAWordAtEverySixteenthFallingEdgeWhileFsyncIsLow) {
  struct Case {
    std::uint64_t value;
    int bits;
    Words words;
    int dropped;
  } const kCases[] = {
      {0x2100, 16, {0x2100}, 0},
      {0x4ABC8DEF, 32, {0x4ABC, 0x8DEF}, 0},  // FSYNC held low for two words
      {0x21, 8, {}, 1},
      {0x210040, 24, {0x2100}, 1},
      {0, 0, {}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bits);
    Ad9833Model chip;
    chip.feed(F | C, 0);
    for (std::uint8_t lines : transfer(c.value, c.bits)) chip.feed(lines, 0);
    EXPECT_EQ(chip.words(), c.words);
    EXPECT_EQ(chip.dropped_words(), c.dropped);
    EXPECT_EQ(chip.sclk_low_at_start(), 0);
    EXPECT_EQ(chip.timing_violations(), 0);
  }
}

TEST(Ad9833Model, FlagsATransferBegunWithSclkLow) {
  Ad9833Model chip;
  chip.feed_all({F | C, F, 0 /* FSYNC falls while SCLK is low */}, 0);
  EXPECT_EQ(chip.sclk_low_at_start(), 1);
}

TEST(Ad9833Model, UndoesTheMaskOfInvertingBuffers) {
  const Words words = {0x2100, 0x4ABC, 0xC123};
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x5A}, std::uint8_t{0x02}}) {
    SCOPED_TRACE(int{mask});
    EXPECT_EQ(fed(words, false, mask).words(), words);
  }
}

TEST(Ad9833Model, FrequencyWordsFillTheRegisterTheirTopBitsName) {
  struct Case {
    Words words;
    std::uint32_t freq0, freq1;
    int split_pairs;
  } const kCases[] = {
      // B28: the 14 LSBs, then the 14 MSBs, which complete the register.
      {{0x2000, 0x4DEF, 0x42AF}, 0x02AF << 14 | 0x0DEF, 0, 0},
      {{0x2000, 0x8111, 0x921C}, 0, 0x4870111, 0},
      {{0x2000, 0x4001, 0x7FFF, 0x8002, 0x8003}, 0x0FFFC001, 0x0000C002, 0},
      // Without B28: HLB picks the half; the other half stays.
      {{0x0000, 0x4111, 0x1000, 0x4222}, 0x222 << 14 | 0x111, 0, 0},
      // A pair split across the registers ends in the second one.
      {{0x2000, 0x4005, 0x8006}, 0, 0x6 << 14 | 0x5, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.words[1]);
    const Ad9833Model chip = fed(c.words);
    EXPECT_EQ(chip.freq(0), c.freq0);
    EXPECT_EQ(chip.freq(1), c.freq1);
    EXPECT_EQ(chip.split_pairs(), c.split_pairs);
  }
}

TEST(Ad9833Model, PhaseWordsTakeTwelveBits) {
  const Ad9833Model chip = fed({0xC123, 0xEFFF, 0xD456 /* bit 12 is not an address bit */});
  EXPECT_EQ(chip.phase(0), 0x456);
  EXPECT_EQ(chip.phase(1), 0xFFF);
}

TEST(Ad9833Model, ControlBitsSelectAndStopTheOutput) {
  struct Case {
    std::uint16_t control;
    bool has_pins;
    bool running;
    int output_register, phase_register;
  } const kCases[] = {
      {0x2000, false, true, 0, 0},
      {0x2800, false, true, 1, 0},
      {0x2400, false, true, 0, 1},
      {0x2900, false, false, 1, 0},  // RESET
      {0x2080, false, false, 0, 0},  // SLEEP1
      {0x2040, false, false, 0, 0},  // SLEEP12
      {0x2A00, false, true, 1, 0},   // bit 9 means nothing on an AD9833
      {0x2E00, true, true, 0, 0},    // PIN/SW: the AD9834's pins, tied low
      {0x2B00, true, true, 0, 0},    // ... and its RESET pin
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.control);
    const Ad9833Model chip = fed({c.control}, c.has_pins);
    EXPECT_EQ(chip.running(), c.running);
    EXPECT_EQ(chip.output_register(), c.output_register);
    EXPECT_EQ(chip.phase_register(), c.phase_register);
  }
}

TEST(Ad9833Words, AreTheControlAndRegisterWordsOfTheDataSheet) {
  using namespace ad9833;
  EXPECT_EQ(all(start_up_words(0)),
            (Words{0x2100, 0x4000, 0x4000, 0x8000, 0x8000, 0xC000, 0xE000, 0x2000}));
  EXPECT_EQ(start_up_words(1).back(), 0x2800);
  // 7.074 MHz at 25 MHz: round(7074000 * 2^28 / 25e6) = 75956497 = 0x4870111.
  EXPECT_EQ(all(load_words(75956497, 1)), (Words{0x8111, 0x921C, 0x2800}));
  // Only 28 bits reach the register.
  EXPECT_EQ(all(load_words(0xFFFFFFFF, 0)), (Words{0x7FFF, 0x7FFF, 0x2000}));
  EXPECT_EQ(sleep_word(1), 0x28C0);
  EXPECT_EQ(wake_word(0), 0x2000);
}

TEST(Ad9833Words, StartUpHoldsResetWhileEveryRegisterIsCleared) {
  for (int output : {0, 1}) {
    SCOPED_TRACE(output);
    // What an earlier run left in FREQ1 and PHASE0, then the start-up.
    Words words = {0x2000, 0x8555, 0x8AAA, 0xC777};
    const Words start = all(ad9833::start_up_words(output));
    words.insert(words.end(), start.begin(), start.end());
    const Ad9833Model after = fed(words);
    const auto& steps = after.history();
    ASSERT_EQ(steps.size(), 4u + start.size());
    for (std::size_t i = 4; i + 1 < steps.size(); ++i) EXPECT_FALSE(steps[i].running) << i;
    EXPECT_TRUE(steps.back().running);
    EXPECT_EQ(after.freq(0), 0u);
    EXPECT_EQ(after.freq(1), 0u);
    EXPECT_EQ(after.phase(0), 0);
    EXPECT_EQ(after.phase(1), 0);
    EXPECT_EQ(after.output_register(), output);
    EXPECT_EQ(after.split_pairs(), 0);
  }
}

TEST(Ad9833Words, PingPongLoadsNeverTouchTheRegisterOnTheOutput) {
  Words words = all(ad9833::start_up_words(0));
  const std::uint32_t kTuning[] = {75956497, 0x0ABCDEF, 1, 0x7FFFFFF};
  int idle = 1;
  for (std::uint32_t t : kTuning) {
    const Words load = all(ad9833::load_words(t, idle));
    words.insert(words.end(), load.begin(), load.end());
    idle ^= 1;
  }
  const Ad9833Model chip = fed(words);
  const auto& steps = chip.history();
  ASSERT_EQ(steps.size(), 8u + 3u * std::size(kTuning));
  for (std::size_t load = 0; load < std::size(kTuning); ++load) {
    SCOPED_TRACE(load);
    const std::size_t first = 8 + 3 * load;
    const Ad9833Model::Step before = steps[first - 1];
    for (std::size_t i = first; i < first + 2; ++i) {
      EXPECT_EQ(steps[i].output_register, before.output_register);
      EXPECT_EQ(steps[i].output_word, before.output_word);
      EXPECT_TRUE(steps[i].running);
    }
    EXPECT_NE(steps[first + 2].output_register, before.output_register);
    EXPECT_EQ(steps[first + 2].output_word, kTuning[load]);
  }
  EXPECT_EQ(chip.split_pairs(), 0);
}

TEST(Ad9833Words, SleepStopsTheOutputAndWakeResumesTheSameWord) {
  Words words = all(ad9833::start_up_words(0));
  const Words load = all(ad9833::load_words(75956497, 1));
  words.insert(words.end(), load.begin(), load.end());
  words.push_back(ad9833::sleep_word(1));
  Ad9833Model chip = fed(words);
  EXPECT_FALSE(chip.running());
  EXPECT_TRUE(chip.sleep1());
  EXPECT_TRUE(chip.sleep12());
  EXPECT_EQ(chip.output_word(), 75956497u);

  words.push_back(ad9833::wake_word(1));
  chip = fed(words);
  EXPECT_TRUE(chip.running());
  EXPECT_EQ(chip.output_register(), 1);
  EXPECT_EQ(chip.output_word(), 75956497u);
}

}  // namespace
}  // namespace ddsvfo
