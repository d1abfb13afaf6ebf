// SPDX-License-Identifier: GPL-3.0-or-later
// What the chip made of a port trace of the default AD9832 wiring: the
// frequency words it put on its output, decoded from the lines by the chip
// model, for the tests that drive the real program.
#ifndef DDSVFO_E2E_OUTPUT_WORDS_H_
#define DDSVFO_E2E_OUTPUT_WORDS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dds/chip_model.h"
#include "dds/trace_reader.h"

namespace ddsvfo {

// The frequency words the chip put on its output, one per switch of its
// output register (0x5000 or 0x5800), in order. The trace must parse and
// every frame be whole (the default mask 0xFF).
inline std::vector<std::uint32_t> output_words(const std::string& trace) {
  std::vector<std::uint8_t> bytes;
  int bad_line = 0;
  EXPECT_TRUE(parse_trace(trace, &bytes, &bad_line)) << "line " << bad_line;
  ChipModel chip;
  chip.feed_all(bytes, 0xFF);
  EXPECT_EQ(chip.dropped_frames(), 0);
  std::vector<std::uint32_t> words;
  for (const ChipModel::Step& step : chip.history()) {
    if (step.word == 0x5000 || step.word == 0x5800) words.push_back(step.output_word);
  }
  return words;
}

}  // namespace ddsvfo

#endif  // DDSVFO_E2E_OUTPUT_WORDS_H_
