// The software of one main-loop pass, without its port traffic: clamp the
// four VFOs, redraw the values panel into the screen model, compute the
// tuning word. Compared with the port time of a frequency load.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/memory_console.h"
#include "core/settings.h"
#include "core/tuning.h"
#include "ui/main_screen.h"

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

// The tuning word alone, of a VFO with a frequency, an offset and a
// multiplier that are not round: three rounded operations and the rounding
// to a 32-bit word.
void BM_TuningWord(benchmark::State& state) {
  settings = default_settings();
  settings.selected_vfo = 1;
  settings.multiplier[1] = Extended(3);
  settings.offset[1] = Extended(-455'000);
  settings.frequency[1] = 3'700'123;
  update_derived_values();
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings.frequency[1]);
    benchmark::DoNotOptimize(compute_tuning_word());
  }
}
BENCHMARK(BM_TuningWord);

void BM_PassSoftware(benchmark::State& state) {
  MemoryConsole console;
  console_attach(&console);
  settings = default_settings();
  update_derived_values();
  console_set_background(kBlue);
  console_clear();
  draw_static_screen();
  for (auto _ : state) {
    ++settings.frequency[settings.selected_vfo];  // as a tuning step would
    clamp_frequencies();
    draw_values();
    benchmark::DoNotOptimize(compute_tuning_word());
  }
}
BENCHMARK(BM_PassSoftware);

}  // namespace
}  // namespace ddsvfo
