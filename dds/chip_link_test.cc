// SPDX-License-Identifier: GPL-3.0-or-later
// Every chip of the table over a link of its own: what the chip's model
// decodes from the port writes after the start-up, each load, a sleep, the
// load that follows it and a re-initialisation, under several masks and a
// slow-down; and the writes each of them costs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/station.h"
#include "dds/ad9833_model.h"
#include "dds/ad9850_model.h"
#include "dds/chip_model.h"
#include "dds/chips.h"
#include "dds/dds_link.h"
#include "dds/dds_test_support.h"
#include "port/recording_port.h"

namespace ddsvfo {
namespace {

using dds_test::Bytes;

enum class Family { kAd9832, kAd9833, kAd9850 };

struct ChipCase {
  const char* name;
  Family family;
  int word_bits;  // from the data sheet: the frequency registers' width
  // Port writes, counted by hand from each data sheet's framing.
  std::size_t start_up, load, sleep, wake;
  // What the chip's model flags in a re-initialisation from the rest
  // state: the AD9832's start-up takes SCLK and FSYNC down together and then
  // closes an empty frame; the AD9850's serial-mode pulses are one bit and
  // a short word to a chip already in serial mode.
  int reinitialisation_faults;
};

const ChipCase kChipCases[] = {
    {"ad9832", Family::kAd9832, 32, 552, 250, 50, 50, 2},
    {"ad9835", Family::kAd9832, 32, 552, 250, 50, 50, 2},
    {"ad9833", Family::kAd9833, 28, 401, 150, 50, 0, 0},
    {"ad9834", Family::kAd9833, 28, 401, 150, 50, 0, 0},
    {"ad9837", Family::kAd9833, 28, 401, 150, 50, 0, 0},
    {"ad9838", Family::kAd9833, 28, 401, 150, 50, 0, 0},
    {"ad9850", Family::kAd9850, 32, 127, 122, 122, 0, 1},
    {"ad9851", Family::kAd9850, 32, 127, 122, 122, 0, 1},
    {"ad9851x6", Family::kAd9850, 32, 127, 122, 122, 0, 1},
};

// What the chip makes, read from its model.
struct Output {
  bool running;
  std::uint32_t word;
  int output_register;  // 0 or 1; always 0 on a chip with one register
  int loads_seen;       // words that changed the output (the AD9850's core words)
  int faults;           // dropped frames, split pairs, partial words, test codes, ...
};

Output decode(const ChipCase& c, const Bytes& bytes, std::uint8_t mask) {
  const std::string name = c.name;
  switch (c.family) {
    case Family::kAd9832: {
      ChipModel chip;
      chip.feed_all(bytes, mask);
      return {!chip.sleep() && !chip.reset(), chip.output_word(), chip.output_register(),
              chip.words_taken(), chip.dropped_frames() + chip.timing_violations()};
    }
    case Family::kAd9833: {
      Ad9833Model chip(name == "ad9834" || name == "ad9838");
      chip.feed_all(bytes, mask);
      return {chip.running(), chip.output_word(), chip.output_register(),
              static_cast<int>(chip.words().size()),
              chip.dropped_words() + chip.split_pairs() + chip.sclk_low_at_start() +
                  chip.timing_violations()};
    }
    case Family::kAd9850: {
      Ad9850Model chip(name != "ad9850");
      chip.feed_all(bytes, mask);
      EXPECT_TRUE(chip.serial_mode());
      EXPECT_EQ(chip.multiplier(), name == "ad9851x6");
      return {chip.running(), chip.tuning_word(), 0, static_cast<int>(chip.words().size()),
              chip.partial_words() + chip.extra_bits() + chip.test_codes() +
                  chip.parallel_updates() + chip.timing_violations()};
    }
  }
  return {};
}

class ChipLink : public testing::TestWithParam<ChipCase> {
 protected:
  ChipLink() : chip_(*find_chip(GetParam().name)), link_(station_, io_, chip_) {
    station_.settings = default_settings();
  }

  const Chip& chip_;
  Station station_;
  PortIo io_;
  DdsLink link_;
};

TEST_P(ChipLink, StartUpLoadsSleepAndReinitialisationAsTheChipSeesThem) {
  const ChipCase& c = GetParam();
  const bool two_registers = c.family != Family::kAd9850;
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x00}, std::uint8_t{0x5A}}) {
    SCOPED_TRACE(int{mask});
    // A link and a chip of their own for each mask.
    Station station;
    station.settings = default_settings();
    station.settings.inversion_mask = mask;
    station.settings.slowdown = 3;
    PortIo io;
    RecordingPort port;
    io.attach(&port);
    DdsLink link(station, io, chip_);
    std::uint64_t delays = 0;
    link.lines().count_slowdown_in(&delays);
    std::size_t counted = 0;
    const auto writes = [&] {
      const std::size_t n = port.data.size() - counted;
      counted = port.data.size();
      return n;
    };
    const auto output = [&] { return decode(c, port.data, mask); };

    link.initialise();
    EXPECT_EQ(writes(), c.start_up);
    EXPECT_TRUE(output().running);

    const std::uint32_t kWords[] = {0x0165D399, 0x01672325, 0x00ABCDEF};
    int loads = 0;
    for (std::uint32_t word : kWords) {
      SCOPED_TRACE(word);
      link.load_frequency(static_cast<std::int32_t>(word));
      ++loads;
      EXPECT_EQ(writes(), c.load);
      EXPECT_TRUE(output().running);
      EXPECT_EQ(output().word, word);
      // The first load of a link goes to FREQ1, then they alternate.
      if (two_registers) {
        EXPECT_EQ(output().output_register, loads % 2);
      }
    }

    link.sleep();
    EXPECT_EQ(writes(), c.sleep);
    EXPECT_FALSE(output().running);
    EXPECT_EQ(output().word, kWords[2]);  // the registers stay

    link.load_frequency(172);
    EXPECT_EQ(writes(), c.wake + c.load);
    EXPECT_TRUE(output().running);
    EXPECT_EQ(output().word, 172u);

    EXPECT_EQ(output().faults, 0);

    // A new clock starts the chip up again; the ping-pong runs on.
    const int before = output().output_register;
    link.store_and_reinitialise(&VfoSettings::dds_clock, Extended(20'000'000));
    EXPECT_EQ(writes(), c.start_up);
    EXPECT_TRUE(output().running);
    link.load_frequency(0x0123456);
    EXPECT_EQ(output().word, 0x0123456u);
    if (two_registers) {
      EXPECT_NE(output().output_register, before);
    }

    EXPECT_EQ(output().faults, c.reinitialisation_faults);
    EXPECT_EQ(delays, 3u * port.data.size());  // one whole delay after every write
  }
}

TEST_P(ChipLink, TuningWordWidthComesFromTheChip) {
  link_.initialise();
  EXPECT_EQ(station_.word_bits, GetParam().word_bits);
  // 7.074 MHz at 25 MHz: round(7074000 * 2^28 / 25e6) = 75956497, and with
  // 32 bits round(7074000 * 2^32 / 25e6) = 1215303946.
  station_.settings.frequency[0] = 7'074'000;
  station_.clamp_frequencies();
  EXPECT_EQ(station_.compute_tuning_word(), GetParam().word_bits == 28 ? 75956497 : 1215303946);
  EXPECT_EQ(station_.chip_label.empty(), &chip_ == &default_chip());
}

INSTANTIATE_TEST_SUITE_P(EveryChip, ChipLink, testing::ValuesIn(kChipCases),
                         [](const testing::TestParamInfo<ChipCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Chips, Ad9835SendsTheAd9832sBytes) {
  const auto run = [](const Chip& chip) {
    Station station;
    station.settings = default_settings();
    PortIo io;
    RecordingPort port;
    io.attach(&port);
    DdsLink link(station, io, chip);
    link.initialise();
    link.load_frequency(0x0165D399);
    link.sleep();
    link.load_frequency(172);
    return port.data;
  };
  EXPECT_EQ(run(*find_chip("ad9835")), run(default_chip()));
  EXPECT_EQ(&default_chip(), find_chip("ad9832"));
  EXPECT_EQ(find_chip("ad9999"), nullptr);
}

}  // namespace
}  // namespace ddsvfo
