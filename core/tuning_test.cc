#include "core/tuning.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {
namespace {

class Tuning : public testing::Test {
 protected:
  void SetUp() override {
    settings = default_settings();
    update_derived_values();
  }
  void set_clock(long double hertz) {
    settings.dds_clock = hertz;
    update_derived_values();
  }
};

TEST_F(Tuning, DerivedValuesAt25MHz) {
  const std::uint8_t scale[10] = {0xFD, 0xCE, 0x61, 0x84, 0x11, 0x77, 0xCC, 0xAB, 0x06, 0x40};
  std::uint8_t bytes[10];
  encode_extended(tuning_scale, bytes);
  EXPECT_EQ(0, std::memcmp(bytes, scale, 10));
  EXPECT_EQ(output_ceiling, 12'499'999.0L);
}

TEST_F(Tuning, WordsOfTheDefaultVfos) {
  const std::int32_t expected[] = {0, 23'313'082, 23'450'521, 23'536'421};
  for (int vfo = 0; vfo < kVfoCount; ++vfo) {
    settings.selected_vfo = static_cast<std::uint8_t>(vfo);
    EXPECT_EQ(compute_tuning_word(), expected[vfo]) << "VFO " << char('A' + vfo);
  }
  settings.selected_vfo = 1;
  EXPECT_EQ(static_cast<std::uint32_t>(compute_tuning_word()), 0x0163BABAu);
}

TEST_F(Tuning, NegativeOutputGivesTwosComplementWord) {
  settings.offset[0] = -1000.0L;
  EXPECT_EQ(compute_tuning_word(), -171'799);
  EXPECT_EQ(static_cast<std::uint32_t>(compute_tuning_word()), 0xFFFD60E9u);
}

TEST_F(Tuning, WordRoundsHalfwayCasesToEven) {
  // With a clock of 2^32 Hz one tuning unit is 1 Hz, so the offset is the
  // unrounded word.
  set_clock(4294967296.0L);
  settings.frequency[0] = 0;
  struct Case {
    long double offset;
    std::int32_t word;
  } cases[] = {{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}};
  for (const Case& c : cases) {
    settings.offset[0] = c.offset;
    EXPECT_EQ(compute_tuning_word(), c.word) << static_cast<double>(c.offset);
  }
}

TEST_F(Tuning, WordBeyond32BitsIsReducedModulo2To32) {
  // Offset -1,000,000 Hz times 100 at 25 MHz: -1e8 Hz, far below -clock/2.
  settings.offset[0] = -1'000'000.0L;
  settings.multiplier[0] = 100.0L;
  // -1e8 * 2^32 / 25e6 = -17179869184 = -4 * 2^32: low 32 bits are 0.
  EXPECT_EQ(compute_tuning_word(), 0);
  settings.frequency[0] = 1;  // -99,999,900 Hz -> -17179852004.13 -> ...52004
  EXPECT_EQ(static_cast<std::uint32_t>(compute_tuning_word()),
            static_cast<std::uint32_t>(-17179852004LL + 4 * 4294967296LL));
}

TEST_F(Tuning, ClampBoundsAt25MHz) {
  struct Case {
    long double multiplier;
    long double offset;
    std::int32_t frequency;
    std::int32_t clamped;
  } cases[] = {
      {1.0L, 0.0L, 12'499'999, 12'499'999},
      {1.0L, 0.0L, 12'500'000, 12'499'999},
      {3.0L, 0.0L, 5'000'000, 4'166'666},
      {1.0L, -1'000'000.0L, 20'000'000, 13'499'999},
      {0.5L, 0.0L, 30'000'000, 24'999'998},
      {0.5L, 0.0L, 24'999'998, 24'999'998},  // output exactly at the ceiling stays
      {1.0L, 0.0L, -1, 0},
      {1.0L, 0.0L, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    settings.multiplier[2] = c.multiplier;
    settings.offset[2] = c.offset;
    settings.frequency[2] = c.frequency;
    clamp_frequencies();
    EXPECT_EQ(settings.frequency[2], c.clamped)
        << "x" << static_cast<double>(c.multiplier) << " offset "
        << static_cast<double>(c.offset) << " f " << c.frequency;
  }
}

TEST_F(Tuning, NegativeFrequencyGetsNoUpperTestInTheSameCall) {
  // Offset +1,000,000 Hz times 100 exceeds the ceiling at any frequency: the
  // clamp alternates between the negative bound and 0.
  settings.offset[0] = 1'000'000.0L;
  settings.multiplier[0] = 100.0L;
  settings.frequency[0] = -5;
  clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 0);
  clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], -875'000);  // 12,499,999 / 100 - 1e6, truncated
  clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 0);
}

TEST_F(Tuning, LowerClockClampsEveryVfo) {
  settings.frequency[0] = 9'000'000;
  settings.frequency[1] = 6'000'000;
  settings.frequency[2] = 4'999'999;
  settings.frequency[3] = 12'000'000;
  settings.selected_vfo = 0;
  set_clock(10'000'000.0L);
  clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], 4'999'999);
  EXPECT_EQ(settings.frequency[1], 4'999'999);
  EXPECT_EQ(settings.frequency[2], 4'999'999);
  EXPECT_EQ(settings.frequency[3], 4'999'999);
}

TEST_F(Tuning, TinyMultiplierAtHighClockNeverClamps) {
  set_clock(500'000'000.0L);
  settings.multiplier[0] = 0.01L;
  settings.frequency[0] = INT32_MAX;
  clamp_frequencies();
  EXPECT_EQ(settings.frequency[0], INT32_MAX);
}

}  // namespace
}  // namespace ddsvfo
