// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the DDS link share: the words every start-up sends, two
// worked tuning words, a link of the test's own, and the check that a
// retune never disturbs the register on the output.
#ifndef DDSVFO_DDS_DDS_TEST_SUPPORT_H_
#define DDSVFO_DDS_DDS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "core/settings.h"
#include "core/station.h"
#include "dds/chip_model.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"
#include "port/port_io.h"

namespace ddsvfo::dds_test {

using Words = std::vector<std::uint16_t>;
using Bytes = std::vector<std::uint8_t>;

// The eleven words of DdsLink::initialise: sleep and reset, then the phases.
inline const Words kStartUpWords = {0xF800, 0xB000, 0xC000, 0x1800, 0x0800, 0x1900,
                                    0x0904, 0x1A00, 0x0A08, 0x1B00, 0x0B0C};

// Worked tuning words at 25 MHz (VFOs C and D at their defaults).
inline constexpr std::int32_t kVfoCWord = 23'450'521;  // 0x0165D399
inline constexpr std::int32_t kVfoDWord = 23'536'421;  // 0x01672325

// A link of a test's own: a station at the defaults without a slow-down,
// its port seam (no backend until the test attaches one), the link over
// both with its latch at 0 and FREQ0 as the register last loaded.
struct TestLink {
  TestLink() {
    settings = default_settings();
    settings.slowdown = 0;
  }

  Station station;
  VfoSettings& settings = station.settings;
  PortIo io;
  DdsLink link{station, io};
  LineDriver& lines = link.lines();
};

// After the link's initialise and one load of each of `words`: within each load's
// five words the output stays on the old register and word, and the last one
// switches it to the other register with the new word.
inline void expect_output_undisturbed_by_retuning(const ChipModel& model,
                                                  std::span<const std::int32_t> words) {
  const auto& steps = model.history();
  ASSERT_EQ(steps.size(), 11u + 5u * std::size(words));
  for (std::size_t load = 0; load < std::size(words); ++load) {
    SCOPED_TRACE(load);
    const std::size_t first = 11 + 5 * load;
    const ChipModel::Step before = steps[first - 1];
    for (std::size_t i = first; i < first + 4; ++i) {
      EXPECT_EQ(steps[i].output_register, before.output_register);
      EXPECT_EQ(steps[i].output_word, before.output_word);
    }
    const ChipModel::Step after = steps[first + 4];
    EXPECT_NE(after.output_register, before.output_register);
    EXPECT_EQ(after.output_word, static_cast<std::uint32_t>(words[load]));
  }
}

}  // namespace ddsvfo::dds_test

#endif  // DDSVFO_DDS_DDS_TEST_SUPPORT_H_
