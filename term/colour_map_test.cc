// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/colour_map.h"

#include <gtest/gtest.h>

namespace ddsvfo {
namespace {

// Runs a table of PC colours and terminal colour counts through terminal_colour and compares
// number and bold flag together.
TEST(TerminalColour, SwapsRedAndBlueAndShowsBrightColoursByTheTerminalsMeans) {
  struct Case {
    int pc;
    // Decides how a bright colour shows: PC 9 has base 4, so 8 colours give 4 in bold and 256 give
    // 4 + 8 = 12 without bold.
    int colours;
    TerminalColour expected;
  } kCases[] = {
      // The terminal's: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
      {0, 8, {0, false}},   {1, 8, {4, false}},   {2, 8, {2, false}},  {3, 8, {6, false}},
      {4, 8, {1, false}},   {5, 8, {5, false}},   {6, 8, {3, false}},  {7, 8, {7, false}},
      {8, 8, {0, true}},    {9, 8, {4, true}},    {10, 8, {2, true}},  {12, 8, {1, true}},
      {14, 8, {3, true}},   {15, 8, {7, true}},
      {1, 256, {4, false}}, {7, 256, {7, false}}, {8, 16, {8, false}}, {9, 256, {12, false}},
      {10, 256, {10, false}}, {11, 256, {14, false}}, {14, 256, {11, false}},
      {15, 256, {15, false}},
  };
  for (const Case& c : kCases) {
    // The rows share one expectation, so the trace tells which of them failed.
    SCOPED_TRACE(testing::Message() << "PC " << c.pc << ", " << c.colours << " colours");
    EXPECT_EQ(terminal_colour(c.pc, c.colours), c.expected);
  }
}

}  // namespace
}  // namespace ddsvfo
