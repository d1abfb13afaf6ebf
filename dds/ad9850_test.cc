// SPDX-License-Identifier: GPL-3.0-or-later
// The AD9850/AD9851: the model's reading of DATA, W_CLK and FQ_UD, and the
// 40-bit words as that chip takes them.
#include <gtest/gtest.h>

#include <vector>

#include "dds/ad9850_model.h"
#include "dds/chip_ad9850.h"

namespace ddsvfo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Words40 = std::vector<std::uint64_t>;

// Line levels as the chip sees them: bit 0 DATA, bit 1 W_CLK, bit 2 FQ_UD.
constexpr std::uint8_t D = 0x01, W = 0x02, U = 0x04;

// The serial-mode entry of a module strapped for it: a W_CLK pulse, then an
// FQ_UD pulse.
const Bytes kSerialEntry = {W, 0, U, 0};

// `bits` bits of `value`, LSB first, each set while W_CLK is low and taken
// on its rising edge; then an FQ_UD pulse.
Bytes serial(std::uint64_t value, int bits = 40) {
  Bytes lines;
  for (int i = 0; i < bits; ++i) {
    const std::uint8_t d = ((value >> i) & 1) ? D : 0;
    lines.push_back(d);
    lines.push_back(W | d);
    lines.push_back(d);
  }
  lines.push_back(0);
  lines.push_back(U);
  lines.push_back(0);
  return lines;
}

Ad9850Model fed(const std::vector<Bytes>& parts, bool ad9851 = false, std::uint8_t mask = 0) {
  Ad9850Model chip(ad9851);
  chip.feed(mask, mask);  // every line low
  for (const Bytes& part : parts) {
    for (std::uint8_t lines : part) chip.feed(lines ^ mask, mask);
  }
  return chip;
}

TEST(Ad9850Model, EntersSerialModeOnlyWithTheStrapsForIt) {
  EXPECT_TRUE(fed({kSerialEntry}).serial_mode());
  for (std::uint8_t straps : {0b000, 0b001, 0b010, 0b111}) {
    SCOPED_TRACE(int{straps});
    Ad9850Model chip(false, straps);
    chip.feed(0, 0);
    chip.feed_all(kSerialEntry, 0);
    EXPECT_FALSE(chip.serial_mode());
    EXPECT_EQ(chip.parallel_updates(), 1);
  }
  Ad9850Model chip;
  chip.feed_all({0, U, 0}, 0);  // FQ_UD without a W0 loaded first
  EXPECT_FALSE(chip.serial_mode());
}

TEST(Ad9850Model, DecodesTheDataSheetsSerialExample) {
  // The AD9851 data sheet's example: phase 11.25 degrees, 6x multiplier,
  // powered up, 10 MHz at a 180 MHz system clock: W0..W4 = 00001001,
  // 00001110, 00111000, 11100011, 10001110, sent serially from the LSB of
  // W4 to the MSB of W0.
  const Ad9850Model chip = fed({kSerialEntry, serial(0x09'0E38E38E)}, true);
  EXPECT_EQ(chip.words(), Words40{0x09'0E38E38E});
  EXPECT_EQ(chip.tuning_word(), 0x0E38E38Eu);  // round(10e6 * 2^32 / 180e6)
  EXPECT_TRUE(chip.multiplier());
  EXPECT_EQ(chip.phase(), 1);
  EXPECT_FALSE(chip.power_down());
  EXPECT_TRUE(chip.running());
  EXPECT_EQ(chip.partial_words(), 0);
  EXPECT_EQ(chip.test_codes(), 0);
  EXPECT_EQ(chip.timing_violations(), 0);
}

TEST(Ad9850Model, UndoesTheMaskOfInvertingBuffers) {
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x5A}, std::uint8_t{0x04}}) {
    SCOPED_TRACE(int{mask});
    EXPECT_EQ(fed({kSerialEntry, serial(0x00'12345678)}, false, mask).tuning_word(), 0x12345678u);
  }
}

TEST(Ad9850Model, BitsNotSentKeepTheirValueAndBitsPastFortyAreIgnored) {
  struct Case {
    std::uint64_t value;
    int bits;
    std::uint64_t core;
    int partial, extra;
  } const kCases[] = {
      {0xAB, 8, 0x00'123456AB, 1, 0},
      {0xFF'00'FFFFFFFF, 48, 0x00'FFFFFFFF, 0, 8},  // the last 8 bits come after W39
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bits);
    const Ad9850Model chip = fed({kSerialEntry, serial(0x00'12345678), serial(c.value, c.bits)});
    EXPECT_EQ(chip.core(), c.core);
    EXPECT_EQ(chip.partial_words(), c.partial);
    EXPECT_EQ(chip.extra_bits(), c.extra);
  }
}

TEST(Ad9850Model, PowerDownAndFactoryTestBitsStopTheOutput) {
  struct Case {
    std::uint64_t word;
    bool ad9851;
    bool running;
    int test_codes;
  } const kCases[] = {
      {0x00'12345678, false, true, 0},
      {0x04'12345678, false, false, 0},  // W34 power-down
      {0x01'12345678, false, false, 1},  // W32 on an AD9850: factory test
      {0x01'12345678, true, true, 0},    // W32 on an AD9851: the multiplier
      {0x02'12345678, true, false, 1},   // W33
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    const Ad9850Model chip = fed({kSerialEntry, serial(c.word)}, c.ad9851);
    EXPECT_EQ(chip.running(), c.running);
    EXPECT_EQ(chip.test_codes(), c.test_codes);
    EXPECT_EQ(chip.tuning_word(), 0x12345678u);
  }
}

TEST(Ad9850Model, DataChangingWithARisingClockIsATimingViolation) {
  const Ad9850Model chip = fed({kSerialEntry, {0, W | D}});
  EXPECT_EQ(chip.timing_violations(), 1);
}

TEST(Ad9850Words, PutTheTuningWordMultiplierAndPowerDownInTheirBits) {
  using ad9850::serial_word;
  EXPECT_EQ(serial_word(0x12345678, false, false), 0x00'12345678u);
  EXPECT_EQ(serial_word(0x12345678, true, false), 0x01'12345678u);
  EXPECT_EQ(serial_word(0x12345678, false, true), 0x04'12345678u);
  EXPECT_EQ(serial_word(0xFFFFFFFF, true, true), 0x05'FFFFFFFFu);
}

TEST(Ad9850Words, ALoadReachesTheCoreAndASleepWordKeepsTheTuning) {
  // 7.074 MHz at 125 MHz: round(7074000 * 2^32 / 125e6) = 243060789.
  const Ad9850Model chip = fed({kSerialEntry, serial(ad9850::serial_word(0, false, false)),
                                serial(ad9850::serial_word(243060789, false, false)),
                                serial(ad9850::serial_word(243060789, false, true))});
  ASSERT_EQ(chip.words().size(), 3u);
  EXPECT_EQ(chip.words()[1], 243060789u);
  EXPECT_TRUE(chip.power_down());
  EXPECT_FALSE(chip.running());
  EXPECT_EQ(chip.tuning_word(), 243060789u);
  EXPECT_EQ(chip.test_codes(), 0);
}

}  // namespace
}  // namespace ddsvfo
