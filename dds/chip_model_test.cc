// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chip_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace ddsvfo {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Line levels as the chip sees them: bit 0 SDATA, bit 1 SCLK, bit 2 FSYNC.
constexpr std::uint8_t D = 0x01, C = 0x02, F = 0x04;

// A frame written the way a microcontroller's SPI port would: the clock
// idles high, data changes with the rising edge, FSYNC frames the bits.
// `bits` many bits of `value` (MSB first) are clocked.
Bytes frame(std::uint32_t value, int bits = 16) {
  Bytes lines = {F | C, C};
  for (int i = bits - 1; i >= 0; --i) {
    const std::uint8_t d = ((value >> i) & 1) ? D : 0;
    lines.push_back(C | d);  // data set while SCLK is high
    lines.push_back(d);      // falling edge: the chip samples
  }
  lines.push_back(C);
  lines.push_back(F | C);
  return lines;
}

ChipModel feed(const std::vector<std::uint16_t>& words, std::uint8_t mask = 0) {
  ChipModel chip;
  chip.feed(F | C, 0);
  for (std::uint16_t w : words) {
    for (std::uint8_t lines : frame(w)) chip.feed(lines ^ mask, mask);
  }
  return chip;
}

TEST(ChipModel, TakesTheSixteenBitsOfAFrameWhenFsyncRises) {
  ChipModel chip;
  const Bytes lines = frame(0xA5C3);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) chip.feed(lines[i], 0);
  EXPECT_EQ(chip.words_taken(), 0);  // not before FSYNC rises
  chip.feed(lines.back(), 0);
  EXPECT_EQ(chip.words(), std::vector<std::uint16_t>{0xA5C3});
  EXPECT_EQ(chip.timing_violations(), 0);
}

TEST(ChipModel, DropsFramesWithAnyOtherCountOfFallingEdges) {
  for (int bits : {0, 1, 15, 17, 32}) {
    SCOPED_TRACE(bits);
    ChipModel chip;
    chip.feed_all(frame(0xFFFF, bits), 0);
    EXPECT_EQ(chip.words_taken(), 0);
    EXPECT_EQ(chip.dropped_frames(), 1);
  }
}

TEST(ChipModel, UndoesTheMaskOfInvertingBuffers) {
  const std::vector<std::uint16_t> words = {0x3412, 0x2534, 0x5800};
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x07}, std::uint8_t{0x02}}) {
    SCOPED_TRACE(int{mask});
    EXPECT_EQ(feed(words, mask).words(), words);
  }
}

TEST(ChipModel, FirstByteOnlySetsTheLineLevels) {
  ChipModel chip;
  Bytes lines = frame(0x1234);
  lines.erase(lines.begin());  // starts with FSYNC already low: no falling edge seen
  chip.feed_all(lines, 0);
  EXPECT_EQ(chip.words_taken(), 0);
  EXPECT_EQ(chip.dropped_frames(), 0);
}

TEST(ChipModel, ClockEdgeTogetherWithADataChangeIsATimingViolation) {
  ChipModel chip;
  chip.feed_all({F | C, C, C | D, 0 /* SDATA and SCLK fall together */}, 0);
  EXPECT_EQ(chip.timing_violations(), 1);
}

TEST(ChipModel, DeferredByteAndSixteenBitWriteFillOneHalfOfAFrequencyRegister) {
  struct Case {
    std::vector<std::uint16_t> words;
    std::uint32_t freq0, freq1;
  } const kCases[] = {
      {{0x3078, 0x2156}, 0x00005678, 0},
      {{0x3234, 0x2312}, 0x12340000, 0},
      {{0x3478, 0x2556, 0x3634, 0x2712}, 0, 0x12345678},
      {{0x3011, 0x2122, 0x3233, 0x2344, 0x30AA, 0x21BB}, 0x4433BBAA, 0},
      {{0x3699, 0x25EE}, 0, 0x0000EE99},  // the 16 bits go where the last word points
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.words.front());
    const ChipModel chip = feed(c.words);
    EXPECT_EQ(chip.freq(0), c.freq0);
    EXPECT_EQ(chip.freq(1), c.freq1);
  }
}

TEST(ChipModel, PhaseRegistersTakeTwelveBitsAtTheirAddressPair) {
  const ChipModel chip = feed({0x18FF, 0x090F, 0x1A34, 0x0B12, 0x1C01, 0x0C00, 0x1E00, 0x0F08});
  EXPECT_EQ(chip.phase(0), 0x0FFF);
  EXPECT_EQ(chip.phase(1), 0x0234);
  EXPECT_EQ(chip.phase(2), 0x0001);
  EXPECT_EQ(chip.phase(3), 0x0800);
}

TEST(ChipModel, ControlWordsSetSleepResetClearSyncAndSource) {
  ChipModel chip = feed({0xB000});
  EXPECT_TRUE(chip.sync());
  EXPECT_TRUE(chip.selsrc());

  chip = feed({0xB000, 0xF800});
  EXPECT_TRUE(chip.sleep());
  EXPECT_TRUE(chip.reset());
  EXPECT_FALSE(chip.sync());  // CLR clears SYNC and SELSRC
  EXPECT_FALSE(chip.selsrc());
  EXPECT_EQ(chip.clears(), 1);

  chip = feed({0xF800, 0xA000, 0xC000});
  EXPECT_FALSE(chip.sleep());
  EXPECT_FALSE(chip.reset());
  EXPECT_TRUE(chip.sync());
  EXPECT_FALSE(chip.selsrc());
  EXPECT_EQ(chip.clears(), 1);
}

TEST(ChipModel, OutputRegisterFromThePinsUntilSelsrcThenFromTheWords) {
  ChipModel chip = feed({0x5800});
  EXPECT_EQ(chip.output_register(), 0);  // SELSRC 0: the FSELECT pin, held low
  chip.set_select_pins(1, 2);
  EXPECT_EQ(chip.output_register(), 1);
  EXPECT_EQ(chip.phase_register(), 2);

  chip = feed({0xB000, 0x5800});
  EXPECT_EQ(chip.output_register(), 1);
  chip = feed({0xB000, 0x5800, 0x5000});
  EXPECT_EQ(chip.output_register(), 0);
  chip = feed({0xB000, 0x4400});
  EXPECT_EQ(chip.phase_register(), 2);
  chip = feed({0xB000, 0x6E00});
  EXPECT_EQ(chip.output_register(), 1);
  EXPECT_EQ(chip.phase_register(), 3);
}

TEST(ChipModel, HistoryRecordsTheOutputAfterEveryWord) {
  const ChipModel chip = feed({0xB000, 0x3478, 0x2556, 0x5800});
  ASSERT_EQ(chip.history().size(), 4u);
  EXPECT_EQ(chip.history()[2].output_register, 0);
  EXPECT_EQ(chip.history()[3].word, 0x5800);
  EXPECT_EQ(chip.history()[3].output_register, 1);
  EXPECT_EQ(chip.history()[3].output_word, 0x00005678u);
  EXPECT_FALSE(chip.history()[3].sleep);
}

TEST(ChipModel, SleepWordStopsTheOutputAndKeepsTheRegisters) {
  const ChipModel chip = feed({0xB000, 0x3478, 0x2556, 0x5800, 0xE000, 0x3012, 0x2134, 0xC000});
  const auto& steps = chip.history();
  ASSERT_EQ(steps.size(), 8u);
  EXPECT_FALSE(steps[3].sleep);
  EXPECT_TRUE(steps[4].sleep);  // 0xE000: SLEEP alone
  EXPECT_FALSE(chip.reset());
  EXPECT_EQ(chip.clears(), 0);
  EXPECT_TRUE(chip.selsrc());  // without CLR the sources stay
  EXPECT_TRUE(steps[6].sleep);
  EXPECT_EQ(chip.freq(0), 0x3412u);  // a sleeping chip still takes words
  EXPECT_FALSE(steps[7].sleep);
  EXPECT_EQ(steps[7].output_word, 0x5678u);
}

}  // namespace
}  // namespace ddsvfo
