// SPDX-License-Identifier: GPL-3.0-or-later
// The extended real's operations one by one, as the tuning word and the
// screen use them.
#include <benchmark/benchmark.h>

#include "base/extended.h"

namespace ddsvfo {
namespace {

// Times the operators, the comparison, the rounding and both text conversions on fixed operands,
// which, except in the parse benchmark, are converted before the loop and cost it nothing. The
// two-operand benchmarks pass their operation as a lambda to binary(), which holds their common
// loop. Each pass hands the operands to DoNotOptimize before the operation and the result after
// it, so the compiler can neither compute the answer beforehand nor drop it.
template <typename Op>
void binary(benchmark::State& state, Op op) {
  Extended a = Extended::decimal("3700123.5"), b = Extended::decimal("171.79869184");
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(op(a, b));
  }
}

void BM_ExtendedAdd(benchmark::State& state) { binary(state, [](Extended a, Extended b) { return a + b; }); }
void BM_ExtendedSub(benchmark::State& state) { binary(state, [](Extended a, Extended b) { return a - b; }); }
void BM_ExtendedMul(benchmark::State& state) { binary(state, [](Extended a, Extended b) { return a * b; }); }
// 171.79869184 is not a power of two, so the integer path declines this division and MPFR does it.
void BM_ExtendedDiv(benchmark::State& state) { binary(state, [](Extended a, Extended b) { return a / b; }); }
void BM_ExtendedCompare(benchmark::State& state) {
  binary(state, [](Extended a, Extended b) { return a > b; });
}
BENCHMARK(BM_ExtendedAdd);
BENCHMARK(BM_ExtendedSub);
BENCHMARK(BM_ExtendedMul);
BENCHMARK(BM_ExtendedDiv);
BENCHMARK(BM_ExtendedCompare);

// Row 17's division of a word by 2^32.
void BM_ExtendedDivByPowerOfTwo(benchmark::State& state) {
  // 4294967296 is held exactly, as 401F:8000000000000000, so the integer path takes this quotient,
  // unlike the one in BM_ExtendedDiv.
  Extended a = Extended::decimal("635664563.49"), b = Extended::decimal("4294967296");
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a / b);
  }
}
BENCHMARK(BM_ExtendedDivByPowerOfTwo);

void BM_ExtendedRoundToWord(benchmark::State& state) {
  Extended a = Extended::decimal("635664563.49");
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(round_to_word(a));
  }
}
BENCHMARK(BM_ExtendedRoundToWord);

void BM_ExtendedToDecimal(benchmark::State& state) {
  Extended a = Extended::decimal("12499.9991");
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(to_decimal(a));
  }
}
BENCHMARK(BM_ExtendedToDecimal);

void BM_ExtendedParse(benchmark::State& state) {
  Extended value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(parse_extended("12499.999", value));
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ExtendedParse);

}  // namespace
}  // namespace ddsvfo
