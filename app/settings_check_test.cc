// SPDX-License-Identifier: GPL-3.0-or-later
// A loaded record with values no key or prompt can make: each bad field is
// replaced by its default, every other byte is kept, the operator is told,
// and nothing downstream faults on what the file held.
#include "store/settings_check.h"

#include <cstdint>
#include <fenv.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/extended.h"
#include "core/station.h"
#include "store/settings_file.h"
#include "app/settings_test_support.h"

namespace ddsvfo {
namespace {

// Builds 112-byte settings images with chosen bytes altered, writes them as the settings file in a
// scratch directory, and compares what a load leaves in memory, on the screen, in the bell count
// and in the file. The helpers make ten-byte reals from numbers or raw bits, including encodings
// that no ordinary conversion yields. The table test alters one field per case, the next test
// spoils the whole record and also saves it, and the last calls the check directly on a good
// record.
constexpr int kMultiplierB = 26;  // multiplier[1]
// The four 4-byte frequencies fill bytes 0 to 15 and each real takes ten, so multiplier[1] starts
// at 16 + 10 = 26. The offsets follow the four multipliers at 56, which puts offset[2] at 56 + 20
// = 76 and the clock at 96.
constexpr int kOffsetC = 76;      // offset[2]
constexpr int kClock = 96;
constexpr int kPort = 109;
constexpr int kSelected = 110;

Bytes real(Extended value) {
  Bytes b(kExtendedSize);
  value.to_bytes(b.data());
  return b;
}

// The top bit of `sign_exponent` is the sign and the other 15 are the exponent, biased by 0x3FFF.
// The integer bit is the significand's explicit top bit, so a caller can clear it and get a
// malformed real.
Bytes bits(std::uint64_t significand, std::uint16_t sign_exponent) {
  return real(Extended::from_bits({significand, sign_exponent}));
}

// 0.01 is not exact: the nearest extended.
const Extended kHundredth = Extended::from_bits({0xA3D70A3D70A3D70Au, 0x3FF8});

// The ten bytes of a real with its significand one unit lower or higher.
Bytes step(Extended value, int units) {
  ExtendedBits b = value.bits();
  // The sign lies outside the significand, so +1 moves away from zero for either sign: for -1e9 it
  // gives the next real below. The exponent is not adjusted, so the value must not sit where the
  // step would carry or borrow across a power of two.
  b.significand = static_cast<std::uint64_t>(static_cast<std::int64_t>(b.significand) + units);
  return bits(b.significand, b.sign_exponent);
}

const Bytes kQuietNan = bits(0xC000000000000000u, 0x7FFF);
const Bytes kSignallingNan = bits(0x8000000000000001u, 0x7FFF);
const Bytes kPseudoNan = bits(0x4000000000000000u, 0x7FFF);       // integer bit clear
const Bytes kPseudoInfinity = bits(0x0000000000000000u, 0x7FFF);
const Bytes kPlusInfinity = bits(0x8000000000000000u, 0x7FFF);
const Bytes kMinusInfinity = bits(0x8000000000000000u, 0xFFFF);
const Bytes kUnnormal = bits(0x4000000000000000u, 0x3FFF);        // 1.0 with the bit cleared
// The smallest positive real: too small for a multiplier, yet a legal offset, so the table expects
// opposite outcomes for it.
const Bytes kDenormal = bits(0x0000000000000001u, 0x0000);
const Bytes kPseudoDenormal = bits(0x8000000000000000u, 0x0000);

// Every row adds its own bar, even a blank one, so an empty screen reads "|||" and a two-line
// message ends in "||".
std::string lines_on_screen(const Screen& screen) {
  std::string all;
  for (int row = 1; row <= 3; ++row) {
    all += screen.trimmed_row_text(row) + "|";
  }
  return all;
}

const char kReplacedLines[] =
    "Invalid settings in SETTINGS.VFO replaced by defaults!|Please check all settings!||";

using SettingsCheckTest = SettingsReportTest;

// The limits themselves must be kept and the nearest real outside them replaced, which pins each
// comparison as inclusive. The clock's unnormal is worth 0.875 * 2^24 = 14680064, inside the range
// by value, so it shows that the encoding is judged as well as the number.
TEST_F(SettingsCheckTest, EachOutOfModelValueIsReplacedAloneByItsDefault) {
  struct Case {
    const char* what;
    int at;
    Bytes value;
    bool replaced;
  } const kCases[] = {
      {"multiplier 0", kMultiplierB, real(Extended(0)), true},
      {"multiplier 0.01", kMultiplierB, real(kHundredth), false},
      {"multiplier just below 0.01", kMultiplierB, step(kHundredth, -1), true},
      {"multiplier 100", kMultiplierB, real(Extended(100)), false},
      {"multiplier just above 100", kMultiplierB, step(Extended(100), +1), true},
      {"multiplier -1", kMultiplierB, real(Extended(-1)), true},
      {"multiplier +infinity", kMultiplierB, kPlusInfinity, true},
      {"multiplier quiet NaN", kMultiplierB, kQuietNan, true},
      {"multiplier signalling NaN", kMultiplierB, kSignallingNan, true},
      {"multiplier pseudo-NaN", kMultiplierB, kPseudoNan, true},
      {"multiplier pseudo-infinity", kMultiplierB, kPseudoInfinity, true},
      {"multiplier unnormal", kMultiplierB, kUnnormal, true},
      {"multiplier denormal", kMultiplierB, kDenormal, true},
      {"multiplier pseudo-denormal", kMultiplierB, kPseudoDenormal, true},
      {"offset -1e9", kOffsetC, real(Extended(-1'000'000'000)), false},
      {"offset +1e9", kOffsetC, real(Extended(1'000'000'000)), false},
      {"offset just above +1e9", kOffsetC, step(Extended(1'000'000'000), +1), true},
      {"offset just below -1e9", kOffsetC, step(Extended(-1'000'000'000), +1), true},
      {"offset -0", kOffsetC, real(Extended::from_bits({0, 0x8000})), false},
      {"offset denormal", kOffsetC, kDenormal, false},
      {"offset quiet NaN", kOffsetC, kQuietNan, true},
      {"offset -infinity", kOffsetC, kMinusInfinity, true},
      {"offset unnormal", kOffsetC, kUnnormal, true},
      {"clock 1e6", kClock, real(Extended(1'000'000)), false},
      {"clock 5e8", kClock, real(Extended(500'000'000)), false},
      {"clock 999999", kClock, real(Extended(999'999)), true},
      {"clock 500000001", kClock, real(Extended(500'000'001)), true},
      {"clock 0", kClock, real(Extended(0)), true},
      {"clock -25e6", kClock, real(Extended(-25'000'000)), true},
      {"clock signalling NaN", kClock, kSignallingNan, true},
      {"clock unnormal with a large exponent", kClock, bits(0x7000000000000000u, 0x4017), true},
      {"port 0", kPort, {0}, true},
      {"port 1", kPort, {1}, false},
      {"port 3", kPort, {3}, false},
      {"port 4", kPort, {4}, true},
      {"port 255", kPort, {255}, true},
      {"VFO D", kSelected, {3}, false},
      {"VFO index 4", kSelected, {4}, true},
      {"VFO index 255", kSelected, {255}, true},
  };
  const Bytes sample = bytes_of(sample_record());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory fresh;
    front.attach(&console);
    Bytes file = sample;
    // Overlays only the bytes of the field under test: ten for a real, one for the port or the VFO
    // index.
    std::copy(c.value.begin(), c.value.end(), file.begin() + c.at);
    put_file(kSettingsFileName, file);
    // Clears what the previous case left, so that the checks below see only this load.
    settings = VfoSettings{};
    defaults_installed = false;

    // Any invalid operation, division by zero or overflow on the file's
    // values ends the test with SIGFPE.
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    load_and_report_settings(front, settings_file, station);
    // The traps cover the load alone; they are lifted before the expectations run.
    fedisableexcept(FE_ALL_EXCEPT);

    Bytes expected = file;
    if (c.replaced) {
      // Takes the default from the same offset and for the same length, so a repair that spilled
      // into a neighbouring field would fail the comparison.
      std::copy_n(kDefaultBytes.begin() + c.at, c.value.size(), expected.begin() + c.at);
    }
    EXPECT_EQ(bytes_of(settings), expected);
    EXPECT_EQ(lines_on_screen(front.screen()), c.replaced ? kReplacedLines : std::string("|||"));
    EXPECT_EQ(bells(), c.replaced ? 1 : 0);
    EXPECT_EQ(defaults_installed, c.replaced);
    EXPECT_EQ(file_bytes(kSettingsFileName), file);  // only the exit save rewrites it

    // What the first pass of the main loop does with the record.
    station.update_derived_values();
    station.clamp_frequencies();
    (void)station.compute_tuning_word();
  }
}

// Eleven fields are bad here (four multipliers, four offsets, the clock, the port and the VFO),
// yet the message and the bell must come once, not once per field.
TEST_F(SettingsCheckTest, EveryBadFieldAtOnceGivesOneMessage) {
  Bytes file(112, 0xFF);  // every real a NaN, port and VFO out of range
  put_file(kSettingsFileName, file);
  load_and_report_settings(front, settings_file, station);

  Bytes expected = kDefaultBytes;
  // Sixteen bytes are the four frequencies; the range check does not touch them.
  std::fill_n(expected.begin(), 16, 0xFF);        // frequencies -1 are kept
  expected[106] = expected[107] = expected[108] = 0xFF;  // slowdown and mask kept
  expected[111] = 0x01;                           // external selection, written as 1
  EXPECT_EQ(bytes_of(settings), expected);
  EXPECT_EQ(lines_on_screen(front.screen()), kReplacedLines);
  EXPECT_EQ(bells(), 1);

  save_and_report_settings(front, settings_file, settings);
  // The save must write the repaired record, so the 0xFF bytes of the bad fields are gone from the
  // file too.
  EXPECT_EQ(file_bytes(kSettingsFileName), expected);
}

TEST(SettingsCheck, RecordInsideEveryRangeIsLeftAlone) {
  VfoSettings record = sample_record();
  // Taken before the call, as the check repairs the record in place; its result tells whether
  // anything was replaced.
  const Bytes before = bytes_of(record);
  EXPECT_FALSE(replace_out_of_model_values(record));
  EXPECT_EQ(bytes_of(record), before);
}

}  // namespace
}  // namespace ddsvfo
