// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the settings store share: a fixture that runs each test
// in its own scratch directory with the record cleared, the real file
// system and one that fails on request (`faulty`) to hand to the code under
// test, and records in the forms the tests compare.
#ifndef DDSVFO_STORE_STORE_TEST_SUPPORT_H_
#define DDSVFO_STORE_STORE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/settings_image.h"
#include "core/station.h"
#include "store/faulty_file_system.h"
#include "store/file_system.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo {

// A valid record with no field at its default.
inline VfoSettings sample_record() {
  VfoSettings s{};
  const std::int32_t frequency[] = {7'050'000, -5, 2'147'483'647, 1'000};
  const Extended multiplier[] = {Extended(2), Extended::decimal("0.5"), Extended(4), Extended(100)};
  const Extended offset[] = {Extended(-9'000'000), Extended(455'000), Extended(-1),
                             Extended::decimal("1.5")};
  for (int i = 0; i < kVfoCount; ++i) {
    s.frequency[i] = frequency[i];
    s.multiplier[i] = multiplier[i];
    s.offset[i] = offset[i];
  }
  s.dds_clock = Extended(180'000'000);
  s.slowdown = 7;
  s.inversion_mask = 0x3C;
  s.port_number = 3;
  s.selected_vfo = 2;
  s.external_select = true;
  return s;
}

class StoreTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  PosixFileSystem posix;   // the real calls
  FaultyFileSystem faulty;  // the real calls, each failing once told to
  Station station;  // the record cleared
  VfoSettings& settings = station.settings;
  bool& defaults_installed = station.defaults_installed;
};

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_STORE_TEST_SUPPORT_H_
