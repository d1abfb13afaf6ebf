// The arithmetic of one pass: clamp all four VFOs and compute a tuning word.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "core/tuning.h"

namespace ddsvfo {
namespace {

void BM_ClampAndTuningWord(benchmark::State& state) {
  settings = default_settings();
  update_derived_values();
  for (auto _ : state) {
    clamp_frequencies();
    benchmark::DoNotOptimize(compute_tuning_word());
  }
}
BENCHMARK(BM_ClampAndTuningWord);

}  // namespace
}  // namespace ddsvfo
