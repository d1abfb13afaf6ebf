// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/dds_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "dds/chip_model.h"
#include "dds/dds_test_support.h"
#include "dds/line_driver.h"
#include "port/port_io.h"
#include "port/recording_port.h"

namespace ddsvfo {
namespace {

using namespace dds_test;

// The tests drive a DdsLink for the default chip over a RecordingPort and judge it by the recorded
// bytes, either as they stand or decoded by a ChipModel into words and registers. Link, settings
// and latch come from TestLink and are new for each test. The model is rebuilt from the recording
// with the mask now in the settings, so a test that changes the mask clears the recording first. A
// size taken before a call marks where its writes begin.
class DdsTest : public ::testing::Test, protected TestLink {
 protected:
  void SetUp() override {
    io.attach(&port);
    ASSERT_EQ(io.select_port(2).message(), "");  // as initialise does for the default port
  }

  // The chip fed with everything written so far.
  ChipModel chip() const {
    ChipModel model;
    model.feed_all(port.data, settings.inversion_mask);
    return model;
  }

  // The words a chip decodes from the writes after the first `skip` bytes,
  // starting from the line levels that byte skip - 1 left.
  Words words_after(std::size_t skip) const {
    ChipModel model;
    // Starting one byte early gives the model the resting FSYNC level, so the first new write is
    // seen as a falling edge and opens a frame. With skip 0 there is no earlier byte to use.
    for (std::size_t i = skip == 0 ? 0 : skip - 1; i < port.data.size(); ++i) {
      model.feed(port.data[i], settings.inversion_mask);
    }
    return model.words();
  }

  RecordingPort port;
};

TEST_F(DdsTest, SendWord5800FromRestWritesTheFiftyLatchValues) {
  // Bit 0 is SDATA, bit 1 SCLK and bit 2 FSYNC. A 1 is written as 0x03, 0x01, 0x03: data goes up
  // while SCLK is high, then the clock falls and rises. A write goes out even when SDATA does not
  // change, so the count is the same for any word.
  const Bytes kLatches = {
      0x02,                    // FSYNC low
      0x02, 0x00, 0x02,        // bit 15: 0
      0x03, 0x01, 0x03,        // bit 14: 1
      0x02, 0x00, 0x02,        // bit 13: 0
      0x03, 0x01, 0x03,        // bit 12: 1
      0x03, 0x01, 0x03,        // bit 11: 1
      0x02, 0x00, 0x02, 0x02, 0x00, 0x02, 0x02, 0x00, 0x02, 0x02, 0x00, 0x02,  // bits 10-7
      0x02, 0x00, 0x02, 0x02, 0x00, 0x02, 0x02, 0x00, 0x02, 0x02, 0x00, 0x02,  // bits 6-3
      0x02, 0x00, 0x02, 0x02, 0x00, 0x02, 0x02, 0x00, 0x02,                    // bits 2-0
      0x06,                    // FSYNC high
  };
  ASSERT_EQ(kLatches.size(), 50u);
  for (std::uint8_t mask : {std::uint8_t{0x00}, std::uint8_t{0xFF}, std::uint8_t{0x5A}}) {
    SCOPED_TRACE(int{mask});
    port.data.clear();
    settings.inversion_mask = mask;
    // Only stores the rest levels; a write here would add a 51st byte to the recording.
    lines.set_latch(0x06);
    link.send_word(0x5800);
    Bytes expected;
    // The mask applies on the way to the port, never to the stored latch: under 0x5A the first
    // byte is 0x02 ^ 0x5A = 0x58, while the latch still ends at 0x06.
    for (std::uint8_t latch : kLatches) expected.push_back(latch ^ mask);
    EXPECT_EQ(port.data, expected);
    EXPECT_EQ(lines.latch(), 0x06);
  }
}

TEST_F(DdsTest, StartUpWritesLatch0ThenFsyncAndSclkThenElevenWords) {
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
    SCOPED_TRACE(int{mask});
    port.data.clear();
    settings.inversion_mask = mask;
    lines.set_latch(0xA5);  // whatever it held never reaches the port
    link.initialise();
    // Two bare latch writes and eleven words of 50 make 552.
    ASSERT_EQ(port.data.size(), 552u);
    EXPECT_EQ(port.data[0], 0x00 ^ mask);
    // SCLK must already be high when the first frame opens, or that frame would have only 15
    // falling edges.
    EXPECT_EQ(port.data[1], 0x06 ^ mask);
    const ChipModel model = chip();
    EXPECT_EQ(model.words(), kStartUpWords);
    // Every frame, the reset word's included, had its 16 falling edges.
    EXPECT_EQ(model.dropped_frames(), 0);
    EXPECT_EQ(model.timing_violations(), 0);
    EXPECT_EQ(lines.latch(), 0x06);
    EXPECT_FALSE(link.freq1_active());
  }
}

TEST_F(DdsTest, StartUpLeavesTheChipAwakeWithRegistersChosenByWords) {
  link.initialise();
  const ChipModel model = chip();
  EXPECT_FALSE(model.sleep());
  EXPECT_FALSE(model.reset());
  EXPECT_TRUE(model.sync());
  EXPECT_TRUE(model.selsrc());
  EXPECT_EQ(model.clears(), 1);
  // The phase words address 8 + index (not 8 + 2 * index), so by the data
  // sheet's addressing they fill PHASE0 (1024) and PHASE1 (3072) only.
  EXPECT_EQ(model.phase(0), 1024);
  EXPECT_EQ(model.phase(1), 3072);
  EXPECT_EQ(model.phase(2), 0);
  EXPECT_EQ(model.phase(3), 0);
}

TEST_F(DdsTest, InitialiseSelectsTheTablePortBeforeWritingAndKeepsItsAnswer) {
  struct Case {
    int number;
    std::uint16_t base;
  } const kCases[] = {{1, 0x278}, {2, 0x378}, {3, 0x3BC}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    port.data.clear();
    // SetUp has already selected a port, and each case adds its own, so the list starts empty for
    // every number.
    port.selected.clear();
    port.problem = c.number == 3 ? "port 3 is away" : "";
    settings.port_number = static_cast<std::uint8_t>(c.number);
    link.initialise();
    EXPECT_EQ(port.selected, std::vector<std::uint16_t>{c.base});
    EXPECT_EQ(port.data.size(), 552u);  // all of them reached the selected port
    EXPECT_EQ(link.port_problem(), port.problem);
  }
}

TEST_F(DdsTest, InitialiseRecomputesTheDerivedValuesFromTheClock) {
  // Sets the 25 MHz values first, so the results below can only come from the evaluation inside
  // initialise.
  station.update_derived_values();  // at the default 25 MHz
  settings.dds_clock = Extended(10'000'000);
  link.initialise();
  // The scale is 2^32 / 10,000,000. It has no exact binary form, so the expected value is given as
  // the bits of the extended number.
  EXPECT_EQ(station.tuning_scale(), Extended::from_bits({0xD6BF94D5E57A42BCu, 0x4007}));  // 429.4967296
  EXPECT_EQ(station.output_ceiling(), Extended(4'999'999));
}

TEST_F(DdsTest, FlushesAtTheEndOfInitialisationAndOfEveryLoad) {
  link.initialise();
  EXPECT_EQ(port.flushes, 1);
  link.load_frequency(0);
  EXPECT_EQ(port.flushes, 2);
  link.load_frequency(0);
  EXPECT_EQ(port.flushes, 3);
  link.send_word(0x5000);
  link.load_phase(0, 0);
  // Neither call flushes by itself. The count therefore also shows that a load of five words costs
  // one flush, not five.
  EXPECT_EQ(port.flushes, 3);
}

TEST_F(DdsTest, FirstLoadOfTheDefaultsIsVfoAAtZeroIntoFreq1) {
  link.initialise();
  const std::size_t start = port.data.size();
  link.load_frequency(0);
  EXPECT_EQ(port.data.size() - start, 250u);
  // A zero tuning word leaves the data bytes empty, so the bare commands show. FREQ1 comes first
  // because the flag starts false.
  EXPECT_EQ(words_after(start), (Words{0x3400, 0x2500, 0x3600, 0x2700, 0x5800}));
  EXPECT_TRUE(link.freq1_active());
}

TEST_F(DdsTest, VfoCWordAlternatesBetweenTheRegisters) {
  link.initialise();
  std::size_t start = port.data.size();
  link.load_frequency(kVfoCWord);
  // 0x0165D399 is sent from its lowest byte up: 99, D3, 65, 01. The next load carries the same
  // bytes with the FREQ0 commands.
  EXPECT_EQ(words_after(start), (Words{0x3499, 0x25D3, 0x3665, 0x2701, 0x5800}));
  start = port.data.size();
  link.load_frequency(kVfoCWord);
  EXPECT_EQ(words_after(start), (Words{0x3099, 0x21D3, 0x3265, 0x2301, 0x5000}));
  EXPECT_FALSE(link.freq1_active());
  EXPECT_EQ(lines.latch(), 0x06);
}

TEST_F(DdsTest, ChipRunsFromTheFreshlyLoadedRegisterAfterEachLoad) {
  link.initialise();
  link.load_frequency(kVfoCWord);
  ChipModel model = chip();
  EXPECT_EQ(model.output_register(), 1);
  EXPECT_EQ(model.output_word(), 0x0165D399u);

  link.load_frequency(kVfoDWord);
  model = chip();
  EXPECT_EQ(model.output_register(), 0);
  EXPECT_EQ(model.output_word(), 0x01672325u);
  // The second load went to FREQ0, so FREQ1 must still hold the first word.
  EXPECT_EQ(model.freq(1), 0x0165D399u);
  EXPECT_EQ(model.dropped_frames(), 0);
}

TEST_F(DdsTest, NegativeTuningWordReachesTheChipAsItsTwosComplement) {
  link.initialise();
  link.load_frequency(-171'799);
  // The cast to unsigned wraps modulo 2^32: 4,294,967,296 - 171,799 = 0xFFFD60E9.
  EXPECT_EQ(chip().output_word(), 0xFFFD60E9u);
}

TEST_F(DdsTest, RetuningNeverDisturbsTheRegisterOnTheOutput) {
  link.initialise();
  // Zero, a negative word and the largest positive one take their turn among ordinary words, and
  // six loads fill each register three times. The helper expects exactly 11 + 5 * 6 = 41 words, so
  // nothing else may be sent in this test.
  const std::int32_t kWords[] = {kVfoCWord, kVfoDWord, 0, -171'799, 0x7FFFFFFF, kVfoCWord};
  for (std::int32_t word : kWords) link.load_frequency(word);
  expect_output_undisturbed_by_retuning(chip(), kWords);
}

TEST_F(DdsTest, AlternationRunsOnAcrossReinitialisation) {
  link.initialise();
  link.load_frequency(kVfoCWord);  // FREQ1
  settings.port_number = 1;       // the P key
  link.initialise();
  const std::size_t start = port.data.size();
  link.load_frequency(kVfoDWord);
  // The flag is still true from the load before the second initialise, so this one fills FREQ0.
  // Were initialise to reset it, the words would go to FREQ1 again.
  EXPECT_EQ(words_after(start), (Words{0x3025, 0x2123, 0x3267, 0x2301, 0x5000}));
  const ChipModel model = chip();
  EXPECT_EQ(model.output_register(), 0);
  EXPECT_EQ(model.output_word(), 0x01672325u);
}

TEST_F(DdsTest, SleepStopsTheChipUntilTheNextLoadWakesIt) {
  link.initialise();
  link.load_frequency(kVfoCWord);  // FREQ1
  std::size_t start = port.data.size();
  link.sleep();
  link.sleep();  // every pass that cannot load sends it again
  EXPECT_EQ(words_after(start), (Words{0xE000, 0xE000}));
  EXPECT_EQ(port.data.size() - start, 100u);
  EXPECT_TRUE(chip().sleep());
  EXPECT_EQ(lines.latch(), 0x06);

  start = port.data.size();
  link.load_frequency(kVfoDWord);
  // The wake word must come ahead of the data. Sleeping does not disturb the alternation: FREQ1
  // was loaded last, so FREQ0 is next.
  EXPECT_EQ(words_after(start), (Words{0xC000, 0x3025, 0x2123, 0x3267, 0x2301, 0x5000}));
  ChipModel model = chip();
  EXPECT_FALSE(model.sleep());
  EXPECT_FALSE(model.reset());
  EXPECT_EQ(model.output_word(), 0x01672325u);

  start = port.data.size();
  link.load_frequency(kVfoCWord);  // awake: a plain load
  EXPECT_EQ(words_after(start), (Words{0x3499, 0x25D3, 0x3665, 0x2701, 0x5800}));
}

TEST_F(DdsTest, InitialisationWakesASleepingChip) {
  link.initialise();
  link.sleep();
  settings.port_number = 1;  // the P key
  link.initialise();
  EXPECT_FALSE(chip().sleep());
  const std::size_t start = port.data.size();
  link.load_frequency(kVfoCWord);
  // No 0xC000 leads here, because initialise cleared the sleep flag after the start-up had woken
  // the chip.
  EXPECT_EQ(words_after(start), (Words{0x3499, 0x25D3, 0x3665, 0x2701, 0x5800}));
}

TEST_F(DdsTest, MaskFFAndMask0ReachTheSameChipStateThroughComplementaryBytes) {
  // The register flag outlives each run. Two loads bring it back to false, so both runs begin with
  // FREQ1; an odd number would make their words differ.
  auto run = [this](std::uint8_t mask) {
    port.data.clear();
    settings.inversion_mask = mask;
    link.initialise();
    link.load_frequency(kVfoCWord);
    link.load_frequency(kVfoDWord);
    return port.data;
  };
  const Bytes inverted = run(0xFF);
  // Must be built before the next run, which clears the recording and changes the mask that chip()
  // reads.
  const ChipModel through_buffers = chip();
  const Bytes straight = run(0x00);
  const ChipModel direct = chip();

  ASSERT_EQ(inverted.size(), straight.size());
  for (std::size_t i = 0; i < straight.size(); ++i) {
    // The complement is computed as an int, so the cast cuts it back to the byte that was written.
    ASSERT_EQ(inverted[i], static_cast<std::uint8_t>(~straight[i])) << "write " << i;
  }
  EXPECT_EQ(through_buffers.words(), direct.words());
  EXPECT_EQ(through_buffers.freq(0), direct.freq(0));
  EXPECT_EQ(through_buffers.freq(1), direct.freq(1));
  EXPECT_EQ(through_buffers.output_register(), direct.output_register());
  EXPECT_EQ(direct.words_taken(), 11 + 10);
}

TEST_F(DdsTest, LoadPhaseShiftsTheIndexByEightIntoBothWords) {
  lines.set_latch(0x06);
  // Without an initialise nothing has reached the port yet. This byte puts FSYNC high, so that the
  // first word begins with a falling edge.
  lines.write_latch();  // the rest levels, for the chip to start from
  link.load_phase(2, 0x0ABC);
  link.load_phase(3, 3072);
  // For index 2 and 0x0ABC the low byte gives 0x0200 | 0x1800 | 0xBC = 0x1ABC and the high byte
  // 0x0200 | 0x0800 | 0x0A = 0x0A0A.
  EXPECT_EQ(words_after(0), (Words{0x1ABC, 0x0A0A, 0x1B00, 0x0B0C}));
}

}  // namespace
}  // namespace ddsvfo
