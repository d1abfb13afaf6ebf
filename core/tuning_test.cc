// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/station.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {
namespace {

class Tuning : public testing::Test {
 protected:
  void SetUp() override {
    settings = default_settings();
    station.update_derived_values();
  }
  void set_clock(Extended hertz) {
    settings.dds_clock = hertz;
    station.update_derived_values();
  }

  Station station;
  VfoSettings& settings = station.settings;
};

TEST_F(Tuning, DerivedValuesAt25MHz) {
  const std::uint8_t scale[10] = {0xFD, 0xCE, 0x61, 0x84, 0x11, 0x77, 0xCC, 0xAB, 0x06, 0x40};
  std::uint8_t bytes[10];
  station.tuning_scale().to_bytes(bytes);
  EXPECT_EQ(0, std::memcmp(bytes, scale, 10));
  EXPECT_EQ(station.output_ceiling(), Extended(12'499'999));
}

TEST_F(Tuning, WordsOfTheDefaultVfos) {
  const std::int32_t expected[] = {0, 23'313'082, 23'450'521, 23'536'421};
  for (int vfo = 0; vfo < kVfoCount; ++vfo) {
    settings.selected_vfo = static_cast<std::uint8_t>(vfo);
    EXPECT_EQ(station.compute_tuning_word(), expected[vfo]) << "VFO " << char('A' + vfo);
  }
  settings.selected_vfo = 1;
  EXPECT_EQ(static_cast<std::uint32_t>(station.compute_tuning_word()), 0x0163BABAu);
}

// The DDS produces the transmit VFO only while PTT is keyed with split on.
TEST_F(Tuning, TheWordIsTheTransmitVfosOnlyWhileKeyedWithSplit) {
  const std::int32_t kWordOfB = 23'313'082;
  const std::int32_t kWordOfD = 23'536'421;
  settings.selected_vfo = 1;
  const struct {
    Transmit transmit;
    int on_air;
    std::int32_t word;
  } kCases[] = {
      {{false, 3, false}, 1, kWordOfB},
      {{true, 3, false}, 1, kWordOfB},
      {{true, 3, true}, 3, kWordOfD},
      {{false, 3, true}, 1, kWordOfB},  // a PTT without split keys nothing
      {{true, 1, true}, 1, kWordOfB},
  };
  for (const auto& c : kCases) {
    station.transmit = c.transmit;
    EXPECT_EQ(station.on_air_vfo(), c.on_air);
    EXPECT_EQ(station.compute_tuning_word(), c.word);
  }
}

TEST_F(Tuning, WordFollowsEveryChangeOfItsInputs) {
  // Each step changes one input of the word, some back to an earlier value;
  // the words are (frequency + offset) * multiplier * 2^32 / clock, rounded.
  struct Step {
    const char* what;
    void (*change)(Station& station);
    std::int32_t word;
  } const kSteps[] = {
      {"VFO B at 135,700 Hz", [](Station& s) { s.settings.selected_vfo = 1; }, 23'313'082},
      {"clock 50 MHz",
       [](Station& s) {
         s.settings.dds_clock = Extended(50'000'000);
         s.update_derived_values();
       },
       11'656'541},
      {"clock 25 MHz again",
       [](Station& s) {
         s.settings.dds_clock = Extended(25'000'000);
         s.update_derived_values();
       },
       23'313'082},
      {"multiplier 2", [](Station& s) { s.settings.multiplier[1] = Extended(2); }, 46'626'165},
      {"frequency 135,701 Hz", [](Station& s) { s.settings.frequency[1] = 135'701; }, 46'626'509},
      {"offset -455 kHz", [](Station& s) { s.settings.offset[1] = Extended(-455'000); }, -109'710'301},
      {"VFO C", [](Station& s) { s.settings.selected_vfo = 2; }, 23'450'521},
      {"VFO B again", [](Station& s) { s.settings.selected_vfo = 1; }, -109'710'301},
      {"all back", [](Station& s) {
         s.settings.offset[1] = Extended(0);
         s.settings.multiplier[1] = Extended(1);
         s.settings.frequency[1] = 135'700;
       }, 23'313'082},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.change(station);
    EXPECT_EQ(station.compute_tuning_word(), step.word);
  }
}

TEST_F(Tuning, NegativeOutputGivesTwosComplementWord) {
  settings.offset[0] = Extended(-1000);
  EXPECT_EQ(station.compute_tuning_word(), -171'799);
  EXPECT_EQ(static_cast<std::uint32_t>(station.compute_tuning_word()), 0xFFFD60E9u);
}

TEST_F(Tuning, WordRoundsHalfwayCasesToEven) {
  // With a clock of 2^32 Hz one tuning unit is 1 Hz, so the offset is the
  // unrounded word.
  set_clock(Extended::decimal("4294967296"));
  settings.frequency[0] = 0;
  struct Case {
    const char* offset;
    std::int32_t word;
  } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"2.4999", 2}, {"2.5001", 3}};
  for (const Case& c : cases) {
    settings.offset[0] = Extended::decimal(c.offset);
    EXPECT_EQ(station.compute_tuning_word(), c.word) << c.offset;
  }
}

TEST_F(Tuning, WordBeyond32BitsIsReducedModulo2To32) {
  // Offset -1,000,000 Hz times 100 at 25 MHz: -1e8 Hz, far below -clock/2.
  settings.offset[0] = Extended(-1'000'000);
  settings.multiplier[0] = Extended(100);
  // -1e8 * 2^32 / 25e6 = -17179869184 = -4 * 2^32: low 32 bits are 0.
  EXPECT_EQ(station.compute_tuning_word(), 0);
  settings.frequency[0] = 1;  // -99,999,900 Hz -> -17179852004.13 -> ...52004
  EXPECT_EQ(static_cast<std::uint32_t>(station.compute_tuning_word()),
            static_cast<std::uint32_t>(-17179852004LL + 4 * 4294967296LL));
}

TEST_F(Tuning, ClampBoundsAt25MHz) {
  struct Case {
    const char* multiplier;
    const char* offset;
    std::int32_t frequency;
    std::int32_t clamped;
  } cases[] = {
      {"1", "0", 12'499'999, 12'499'999},
      {"1", "0", 12'500'000, 12'499'999},
      {"3", "0", 5'000'000, 4'166'666},
      {"1", "-1000000", 20'000'000, 13'499'999},
      {"0.5", "0", 30'000'000, 24'999'998},
      {"0.5", "0", 24'999'998, 24'999'998},  // output exactly at the ceiling stays
      {"1", "0", -1, 0},
      {"1", "0", INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    settings.multiplier[2] = Extended::decimal(c.multiplier);
    settings.offset[2] = Extended::decimal(c.offset);
    settings.frequency[2] = c.frequency;
    station.clamp_frequencies();
    EXPECT_EQ(settings.frequency[2], c.clamped)
        << "x" << c.multiplier << " offset " << c.offset << " f " << c.frequency;
  }
}

TEST_F(Tuning, NegativeFrequencyGetsNoUpperTestInTheSameCall) {
  // Offset +1,000,000 Hz times 100 exceeds the ceiling at any frequency: the
  // clamp alternates between the negative bound and 0.
  settings.offset[0] = Extended(1'000'000);
  settings.multiplier[0] = Extended(100);
  settings.frequency[0] = -5;
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 0);
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], -875'000);  // 12,499,999 / 100 - 1e6, truncated
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 0);
}

TEST_F(Tuning, ClampFollowsEveryChangeOfItsInputs) {
  settings.frequency[0] = 6'000'000;
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 6'000'000);
  settings.multiplier[0] = Extended(3);
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 4'166'666);  // 12,499,999 / 3, truncated
  settings.multiplier[0] = Extended(1);
  settings.frequency[0] = 6'000'000;  // the inputs of the first clamp again
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 6'000'000);
  set_clock(Extended(10'000'000));
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 4'999'999);
}

TEST_F(Tuning, LowerClockClampsEveryVfo) {
  settings.frequency[0] = 9'000'000;
  settings.frequency[1] = 6'000'000;
  settings.frequency[2] = 4'999'999;
  settings.frequency[3] = 12'000'000;
  settings.selected_vfo = 0;
  set_clock(Extended(10'000'000));
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 4'999'999);
  EXPECT_EQ(settings.frequency[1], 4'999'999);
  EXPECT_EQ(settings.frequency[2], 4'999'999);
  EXPECT_EQ(settings.frequency[3], 4'999'999);
}

TEST_F(Tuning, HighestKeptFrequencyIsTheClampsOwnBound) {
  // Ceilings by hand: clock / 2 - 1 Hz, over the multiplier, less the offset.
  struct Case {
    const char* clock;
    const char* multiplier;
    const char* offset;
    std::int32_t highest;
  } cases[] = {
      {"25000000", "1", "0", 12'499'999},
      {"25000000", "3", "0", 4'166'666},           // 4,166,666.33
      {"25000000", "0.5", "0", 24'999'998},        // output exactly at the ceiling
      {"25000000", "1", "-1000000", 13'499'999},
      {"25000000", "1", "1000000", 11'499'999},
      {"25000000", "100", "0", 124'999},           // 124,999.99
      // 0.01 is stored a little low, so 1,249,999,900 Hz gives an output a
      // quarter of a picohertz under the ceiling, which rounds to it.
      {"25000000", "0.01", "0", 1'249'999'900},
      {"1000000", "1", "0", 499'999},
      {"500000000", "0.01", "0", INT32_MAX},      // 2.5e10 Hz: beyond 32 bits
      {"25000000", "100", "1000000", -1},          // the offset alone is too high
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("clock ") + c.clock + " x" + c.multiplier + " offset " + c.offset);
    set_clock(Extended::decimal(c.clock));
    settings.multiplier[1] = Extended::decimal(c.multiplier);
    settings.offset[1] = Extended::decimal(c.offset);
    EXPECT_EQ(station.highest_kept_frequency(1), c.highest);
    EXPECT_EQ(station.vfo_can_tune(1), c.highest >= 0);
    if (c.highest < 0) continue;
    EXPECT_TRUE(station.output_fits(1, 0));
    EXPECT_TRUE(station.output_fits(1, c.highest));
    // The clamp keeps it and changes the next one.
    settings.frequency[1] = c.highest;
    station.clamp_frequencies();
    EXPECT_EQ(settings.frequency[1], c.highest);
    if (c.highest == INT32_MAX) continue;
    settings.frequency[1] = c.highest + 1;
    station.clamp_frequencies();
    EXPECT_NE(settings.frequency[1], c.highest + 1);
  }
}

// The clamp of a tuning step compares the frequency with a bound found once
// for the VFO's offset, multiplier and ceiling. Whatever the record, damaged
// ones included (a negative, zero, infinite or NaN multiplier or offset), it
// keeps exactly the frequencies whose output is not above the ceiling and
// pulls the others to ceiling / multiplier - offset, as computing each
// output would.
TEST_F(Tuning, ClampOfAnyRecordKeepsExactlyTheFrequenciesWithinTheCeiling) {
  const Extended nan = Extended::from_bits({0xC000000000000000u, 0xFFFF});
  const Extended infinity = Extended::from_bits({0x8000000000000000u, 0x7FFF});
  const Extended minus_infinity = Extended::from_bits({0x8000000000000000u, 0xFFFF});
  struct Record {
    Extended multiplier, offset;
  } records[] = {
      {Extended(1), Extended(0)},
      {Extended(3), Extended::decimal("-455000.123")},
      {Extended::decimal("0.01"), Extended(0)},
      {Extended(100), Extended(1'000'000)},  // no frequency is kept
      {Extended(-2), Extended(0)},
      {Extended(-1), Extended(-20'000'000)},  // within the ceiling only from 7.5 MHz up
      {Extended(0), Extended(5)},
      {nan, Extended(0)},
      {Extended(1), nan},
      {infinity, Extended(0)},
      {Extended(1), minus_infinity},
  };
  std::mt19937 random(7);
  for (const Record& r : records) {
    settings.multiplier[3] = r.multiplier;
    settings.offset[3] = r.offset;
    const std::int32_t highest = station.highest_kept_frequency(3);
    std::vector<std::int32_t> frequencies = {0, 1, INT32_MAX, INT32_MAX - 1};
    for (int d = -3; d <= 3; ++d) {
      const long long f = static_cast<long long>(highest) + d;
      if (f >= 0 && f <= INT32_MAX) frequencies.push_back(static_cast<std::int32_t>(f));
    }
    for (int n = 0; n < 50; ++n) frequencies.push_back(static_cast<std::int32_t>(random() >> 1));
    for (std::int32_t f : frequencies) {
      const Extended output = (Extended(f) + r.offset) * r.multiplier;
      const std::int32_t expected =
          !(output > station.output_ceiling())
              ? f
              : truncate_to_int32(station.output_ceiling() / r.multiplier - r.offset);
      settings.frequency[3] = f;
      station.clamp_frequencies();
      ASSERT_EQ(settings.frequency[3], expected) << "record " << (&r - records) << " f " << f;
    }
  }
}

// Where the ceiling over the multiplier less the offset lands within a few
// ulps of an integer, the rounding of the division can put the clamp's bound
// one hertz above the last frequency within the ceiling; the clamp keeps
// that bound too, and nothing above it.
TEST_F(Tuning, HighestKeptFrequencyNearAnIntegerBound) {
  std::mt19937 random(12);
  int bound_above_ceiling = 0;
  for (int n = 0; n < 2000; ++n) {
    set_clock(Extended(static_cast<std::int32_t>(1'000'000 + random() % 499'000'000)));
    const Extended multiplier =
        Extended(static_cast<std::int32_t>(1 + random() % 10'000)) / Extended(100);
    // An offset that leaves the ceiling over the multiplier a whole number
    // of hertz, give or take a few femtohertz.
    const Extended whole = station.output_ceiling() / multiplier;
    Extended offset = whole - Extended(truncate_to_int32(whole) - static_cast<std::int32_t>(random() % 1000));
    const int nudges = static_cast<int>(random() % 7) - 3;
    for (int k = 0; k < std::abs(nudges); ++k) {
      offset = nudges < 0 ? offset - Extended::decimal("1e-15") : offset + Extended::decimal("1e-15");
    }
    settings.multiplier[0] = multiplier;
    settings.offset[0] = offset;

    const std::int32_t highest = station.highest_kept_frequency(0);
    ASSERT_GE(highest, 0);
    settings.frequency[0] = highest;
    station.clamp_frequencies();
    ASSERT_EQ(settings.frequency[0], highest) << n;
    settings.frequency[0] = highest + 1;
    station.clamp_frequencies();
    ASSERT_NE(settings.frequency[0], highest + 1) << n;
    // Above the ceiling by a rounding, the chip can still make it.
    ASSERT_TRUE(station.output_fits(0, highest)) << n;
    if ((Extended(highest) + offset) * multiplier > station.output_ceiling()) ++bound_above_ceiling;
  }
  EXPECT_GT(bound_above_ceiling, 0) << "the cases never reached a bound above the ceiling";
}

// The chip can make an output within the ceiling to the hertz either way;
// beyond it, or at half the clock where the word would wrap, it cannot.
TEST_F(Tuning, SelectedOutputFitsWithinTheCeilingEitherWay) {
  struct Case {
    std::int32_t frequency;
    const char* offset;
    const char* multiplier;
    bool fits;
    std::int32_t word;  // when it fits
  } const kCases[] = {
      {0, "0", "1", true, 0},
      {136'500, "0", "1", true, 23'450'521},
      {12'499'999, "0", "1", true, 2'147'483'476},       // the ceiling
      {0, "12499999.4", "1", true, 2'147'483'545},       // to the hertz, the ceiling
      {0, "12499999.5", "1", false, 0},
      {0, "9000000", "4", false, 0},                     // 36 MHz
      {-5'875'000, "9000000", "4", false, 0},            // half the clock: 0x80000000
      {0, "-1000", "1", true, -171'799},
      {0, "-12499999", "1", true, -2'147'483'476},
      {0, "-12500000", "1", false, 0},
      {0, "-1000000", "100", false, 0},                  // -1e8 Hz, word 0 modulo 2^32
      {875'001, "-1000000", "100", true, -2'147'466'468},  // -12,499,900 Hz
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.frequency << " Hz + " << c.offset << " x " << c.multiplier);
    settings.frequency[2] = c.frequency;
    settings.offset[2] = Extended::decimal(c.offset);
    settings.multiplier[2] = Extended::decimal(c.multiplier);
    settings.selected_vfo = 2;
    const SelectedOutput output = station.selected_output();
    EXPECT_EQ(output.fits, c.fits);
    EXPECT_EQ(station.output_fits(2, c.frequency), c.fits);
    EXPECT_TRUE(same_bits(output.output,
                          (Extended(c.frequency) + settings.offset[2]) * settings.multiplier[2]));
    EXPECT_EQ(output.word, station.compute_tuning_word());
    if (c.fits) {
      EXPECT_EQ(output.word, c.word);
    }
  }
}

// A 28-bit chip at a sixteenth of the clock tunes in the same units as a
// 32-bit one: the same word, but the lower ceiling decides what it can make.
TEST_F(Tuning, WhetherTheOutputFitsFollowsTheCeilingAloneToo) {
  settings.selected_vfo = 0;
  settings.frequency[0] = 12'000'000;
  ASSERT_TRUE(station.selected_output().fits);
  const std::int32_t word = station.selected_output().word;
  station.word_bits = 28;
  set_clock(Extended(25'000'000) / Extended(16));
  EXPECT_EQ(station.selected_output().word, word);
  EXPECT_FALSE(station.selected_output().fits);
  station.word_bits = 32;
  set_clock(Extended(25'000'000));
  EXPECT_TRUE(station.selected_output().fits);
}

// Whatever the clock, multiplier and offset, an output that fits has a word
// of its own sign within 32 bits: never one that wrapped.
TEST_F(Tuning, AnOutputThatFitsNeverHasAWrappedWord) {
  std::mt19937 random(20);
  int fitting = 0;
  for (int n = 0; n < 3000; ++n) {
    set_clock(Extended(static_cast<std::int32_t>(1'000'000 + random() % 499'000'001)));
    settings.multiplier[0] = Extended(static_cast<std::int32_t>(1 + random() % 10'000)) / Extended(100);
    settings.offset[0] = Extended(static_cast<std::int32_t>(random() % 2'000'000'001) - 1'000'000'000) /
                         Extended(static_cast<std::int32_t>(1 + random() % 1000));
    // Frequencies near where the output crosses either ceiling.
    const Extended ceiling = station.output_ceiling();
    const Extended edge =
        (random() % 2 ? ceiling : Extended(0) - ceiling) / settings.multiplier[0] - settings.offset[0];
    const std::int64_t near = std::int64_t{truncate_to_int32(edge)} + static_cast<std::int64_t>(random() % 5) - 2;
    settings.frequency[0] = static_cast<std::int32_t>(std::clamp<std::int64_t>(near, INT32_MIN, INT32_MAX));
    const SelectedOutput output = station.selected_output();
    if (!output.fits) continue;
    ++fitting;
    const Extended exact = output.output * station.tuning_scale();
    ASSERT_TRUE(exact < Extended(INT32_MAX) && exact > Extended(INT32_MIN)) << n;
    ASSERT_EQ(output.word < 0, exact < Extended(0)) << n;
  }
  EXPECT_GT(fitting, 1000);
}

TEST_F(Tuning, TinyMultiplierAtHighClockNeverClamps) {
  set_clock(Extended(500'000'000));
  settings.multiplier[0] = Extended::decimal("0.01");
  settings.frequency[0] = INT32_MAX;
  station.clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], INT32_MAX);
}

}  // namespace
}  // namespace ddsvfo
