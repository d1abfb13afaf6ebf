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
