// SPDX-License-Identifier: GPL-3.0-or-later
// The same operations on this x86-64 machine's x87 unit, as the program
// computed before it had an extended type of its own: what the MPFR figures
// of base/extended_bench.cc and app/pass_bench.cc are to be set against.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace ddsvfo {
namespace {

template <typename Op>
void binary(benchmark::State& state, Op op) {
  long double a = 3700123.5L, b = 171.79869184L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(op(a, b));
  }
}

void BM_X87Add(benchmark::State& state) { binary(state, [](long double a, long double b) { return a + b; }); }
void BM_X87Mul(benchmark::State& state) { binary(state, [](long double a, long double b) { return a * b; }); }
void BM_X87Div(benchmark::State& state) { binary(state, [](long double a, long double b) { return a / b; }); }
void BM_X87Compare(benchmark::State& state) {
  binary(state, [](long double a, long double b) { return a > b; });
}
BENCHMARK(BM_X87Add);
BENCHMARK(BM_X87Mul);
BENCHMARK(BM_X87Div);
BENCHMARK(BM_X87Compare);

// The program's tuning word before the extended type: nearbyint, then the
// word's low 32 bits through fmod.
std::int32_t old_tuning_word(std::int32_t frequency, long double offset, long double multiplier,
                             long double scale) {
  long double word = static_cast<long double>(frequency) + offset;
  word = word * multiplier;
  word = word * scale;
  word = std::nearbyint(word);
  if (!std::isfinite(word)) return 0;
  const long double low = std::fmod(word, 4294967296.0L);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(low)));
}

// The same VFO as BM_TuningWord.
void BM_TuningWordX87(benchmark::State& state) {
  std::int32_t frequency = 3'700'123;
  long double offset = -455'000.0L, multiplier = 3.0L, scale = 4294967296.0L / 25'000'000.0L;
  for (auto _ : state) {
    benchmark::DoNotOptimize(frequency);
    benchmark::DoNotOptimize(offset);
    benchmark::DoNotOptimize(multiplier);
    benchmark::DoNotOptimize(scale);
    benchmark::DoNotOptimize(old_tuning_word(frequency, offset, multiplier, scale));
  }
}
BENCHMARK(BM_TuningWordX87)->Repetitions(5);

void BM_X87ToDecimal(benchmark::State& state) {
  long double a = 12499.9991L;
  char text[64];
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    std::snprintf(text, sizeof text, "%.17Le", a);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_X87ToDecimal);

void BM_X87Parse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::strtold("12499.999", nullptr));
}
BENCHMARK(BM_X87Parse);

}  // namespace
}  // namespace ddsvfo
