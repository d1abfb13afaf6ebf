// SPDX-License-Identifier: GPL-3.0-or-later
// The golden file of the extended real: cases of every operation with the
// results the x87 unit of an x86-64 machine gave, replayed here on whatever
// machine runs the tests.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "base/extended.h"
#include "testing/extended_cases.h"

namespace ddsvfo {
namespace {

TEST(ExtendedGolden, EveryCaseGivesTheX87Result) {
  std::ifstream in(DDSVFO_EXTENDED_GOLDEN);
  ASSERT_TRUE(in) << "cannot read " << DDSVFO_EXTENDED_GOLDEN;
  std::map<std::string, int> cases, mismatches;
  std::string line;
  int line_number = 0, failures_shown = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (line.empty() || line[0] == '#') continue;
    ExtendedCase c;
    std::string expected;
    ASSERT_TRUE(parse_case_line(line, c, expected)) << "line " << line_number << ": " << line;
    ++cases[op_name(c.op)];
    const std::string result = evaluate(c);
    if (result != expected) {
      ++mismatches[op_name(c.op)];
      if (++failures_shown <= 20) {
        ADD_FAILURE() << "line " << line_number << ": " << line << "\n  gives " << result;
      }
    }
  }
  // Every operation is there, in numbers.
  for (ExtendedOp op : kAllExtendedOps) {
    EXPECT_GE(cases[op_name(op)], 500) << op_name(op);
    EXPECT_EQ(mismatches[op_name(op)], 0) << op_name(op);
  }
}

}  // namespace
}  // namespace ddsvfo
