// SPDX-License-Identifier: GPL-3.0-or-later
// The extended type against the x87 unit of this x86-64 machine, on random
// and edge-case operands of every operation: bit for bit the same results.
// (The long run of millions per operation is testing/extended_x87_check.)
#include <gtest/gtest.h>

#include <string>

#include "base/extended.h"
#include "testing/extended_cases.h"
#include "testing/extended_x87.h"

namespace ddsvfo {
namespace {

constexpr std::uint64_t kCasesPerOp = 100'000;

class ExtendedAgainstX87 : public testing::TestWithParam<ExtendedOp> {};

TEST_P(ExtendedAgainstX87, GivesTheSameResultsBitForBit) {
  const ExtendedOp op = GetParam();
  // Decimal texts of a few dozen digits here; the long check also reads
  // exact midpoints of denormals, thousands of digits long.
  const DifferentialResult r =
      run_differential(op, kCasesPerOp, 7 + static_cast<int>(op), /*short_texts=*/true);
  EXPECT_EQ(r.cases, kCasesPerOp);
  EXPECT_EQ(r.mismatches, 0u);
  for (const std::string& example : r.examples) ADD_FAILURE() << example;
  if (op == ExtendedOp::kDigits) {
    // Pseudo-denormals show the x87's value, which glibc's printf of the
    // raw pattern would not.
    EXPECT_GT(r.pseudo_denormals, 0u);
    EXPECT_GT(r.glibc_raw_differs, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, ExtendedAgainstX87, testing::ValuesIn(kAllExtendedOps),
                         [](const testing::TestParamInfo<ExtendedOp>& info) {
                           return std::string(op_name(info.param));
                         });

}  // namespace
}  // namespace ddsvfo
