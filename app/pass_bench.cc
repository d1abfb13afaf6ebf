// SPDX-License-Identifier: GPL-3.0-or-later
// The software of one main-loop pass, without its port traffic: clamp the
// four VFOs, redraw the values panel into the screen model, compute the
// tuning word, with the program's own functions. Set against the cost of the
// system calls a frequency load makes: through ppdev every one of its 250
// port writes is one ioctl.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/port_io.h"
#include "ui/main_screen.h"

namespace ddsvfo {
namespace {

constexpr int kRepeats = 5;

// A station at the defaults and its main screen, drawn on `console`.
struct Pass {
  explicit Pass(MemoryConsole& console) : front(&console) {
    settings = default_settings();
    station.update_derived_values();
    front.set_background(kBlue);
    front.clear();
    screen.draw_static();
  }

  // The software of one pass.
  void run() {
    station.clamp_frequencies();
    screen.draw_values();
    benchmark::DoNotOptimize(station.selected_output());
  }

  Console front;
  Station station;
  VfoSettings& settings = station.settings;
  PortIo io;
  MainScreen screen{front, station, io};
};

// A pass after a tuning step, as the operator makes them: one key every
// 50 ms, so that the caches and branch predictors have done other work in
// between. Each repetition times kColdPasses passes one by one and counts
// their median as its time.
constexpr int kColdPasses = 15;
void BM_PassCold(benchmark::State& state) {
  MemoryConsole console;
  Pass pass(console);
  VfoSettings& settings = pass.settings;
  pass.run();
  std::vector<double> seconds;
  for (auto _ : state) {
    seconds.clear();
    for (int i = 0; i < kColdPasses; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ++settings.frequency[settings.selected_vfo];
      const auto start = std::chrono::steady_clock::now();
      pass.run();
      const auto end = std::chrono::steady_clock::now();
      seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    state.SetIterationTime(seconds[seconds.size() / 2]);
  }
  state.counters["fastest_us"] = seconds.front() * 1e6;
  state.counters["slowest_us"] = seconds.back() * 1e6;
}
BENCHMARK(BM_PassCold)->UseManualTime()->Iterations(1)->Repetitions(kRepeats)
    ->Unit(benchmark::kMicrosecond);

// Where a cold pass's time goes: the same passes with the three steps timed
// one by one (the medians, in microseconds, are the counters).
void BM_PassColdSteps(benchmark::State& state) {
  MemoryConsole console;
  Pass pass(console);
  VfoSettings& settings = pass.settings;
  pass.run();
  std::vector<double> clamp, draw, word;
  for (auto _ : state) {
    for (int i = 0; i < kColdPasses; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ++settings.frequency[settings.selected_vfo];
      const auto start = std::chrono::steady_clock::now();
      pass.station.clamp_frequencies();
      const auto clamped = std::chrono::steady_clock::now();
      pass.screen.draw_values();
      const auto drawn = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(pass.station.selected_output());
      const auto end = std::chrono::steady_clock::now();
      clamp.push_back(std::chrono::duration<double>(clamped - start).count());
      draw.push_back(std::chrono::duration<double>(drawn - clamped).count());
      word.push_back(std::chrono::duration<double>(end - drawn).count());
    }
    state.SetIterationTime(1);
  }
  auto median_us = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] * 1e6;
  };
  state.counters["clamp_us"] = median_us(clamp);
  state.counters["draw_us"] = median_us(draw);
  state.counters["word_us"] = median_us(word);
}
BENCHMARK(BM_PassColdSteps)->UseManualTime()->Iterations(1);

// Passes back to back, each after a tuning step: key repeat, or keys typed
// ahead.
void BM_PassHot(benchmark::State& state) {
  MemoryConsole console;
  Pass pass(console);
  VfoSettings& settings = pass.settings;
  for (auto _ : state) {
    ++settings.frequency[settings.selected_vfo];
    pass.run();
  }
}
BENCHMARK(BM_PassHot)->Repetitions(kRepeats)->Unit(benchmark::kMicrosecond);

// Passes back to back with nothing changed: an ignored key.
void BM_PassUnchanged(benchmark::State& state) {
  MemoryConsole console;
  Pass pass(console);
  for (auto _ : state) pass.run();
}
BENCHMARK(BM_PassUnchanged)->Repetitions(kRepeats)->Unit(benchmark::kMicrosecond);

// A pseudo-terminal whose slave side the port-time benchmarks ask; closed
// at the end of the benchmark. `slave` is -1 (and the benchmark skipped)
// when there is none.
struct PseudoTerminal {
  explicit PseudoTerminal(benchmark::State& state) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) state.SkipWithError("no pseudo-terminal slave");
  }
  ~PseudoTerminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The 250 calls of one load.
  void ask_a_load() const {
    for (int i = 0; i < kWritesPerLoad; ++i) {
      int waiting = 0;
      benchmark::DoNotOptimize(ioctl(slave, TIOCOUTQ, &waiting));
    }
  }

  int master = -1;
  int slave = -1;
};

// The port time's floor: 250 cheap system calls, each what a ppdev port write
// costs before the port itself (an ioctl on a pty's slave side, which asks
// for the bytes waiting to be sent).
void BM_PortSyscalls(benchmark::State& state) {
  const PseudoTerminal pty(state);
  if (pty.slave < 0) return;
  for (auto _ : state) pty.ask_a_load();
  state.counters["per_call"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kWritesPerLoad,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PortSyscalls)->Repetitions(kRepeats)->Unit(benchmark::kMicrosecond);

// The same 250 calls as a key's load makes them after 50 ms without one:
// the kernel's path and this code no longer in the caches. Each repetition
// times kColdPasses loads one by one and counts their median as its time.
void BM_PortSyscallsCold(benchmark::State& state) {
  const PseudoTerminal pty(state);
  if (pty.slave < 0) return;
  std::vector<double> seconds;
  for (auto _ : state) {
    seconds.clear();
    for (int i = 0; i < kColdPasses; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto start = std::chrono::steady_clock::now();
      pty.ask_a_load();
      const auto end = std::chrono::steady_clock::now();
      seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    state.SetIterationTime(seconds[seconds.size() / 2]);
  }
}
BENCHMARK(BM_PortSyscallsCold)->UseManualTime()->Iterations(1)->Repetitions(kRepeats)
    ->Unit(benchmark::kMicrosecond);

void BM_ClampAndTuningWord(benchmark::State& state) {
  Station station;
  VfoSettings& settings = station.settings;
  settings = default_settings();
  station.update_derived_values();
  for (auto _ : state) {
    ++settings.frequency[settings.selected_vfo];
    station.clamp_frequencies();
    benchmark::DoNotOptimize(station.selected_output());
  }
}
BENCHMARK(BM_ClampAndTuningWord)->Repetitions(kRepeats);

// The tuning word of a VFO with a frequency, an offset and a multiplier that
// are not round, computed afresh each time (the frequency alternates by
// 1 Hz): three rounded operations and the rounding to a 32-bit word.
void BM_TuningWord(benchmark::State& state) {
  Station station;
  VfoSettings& settings = station.settings;
  settings = default_settings();
  settings.selected_vfo = 1;
  settings.multiplier[1] = Extended(3);
  settings.offset[1] = Extended(-455'000);
  settings.frequency[1] = 3'700'123;
  station.update_derived_values();
  for (auto _ : state) {
    settings.frequency[1] ^= 1;
    benchmark::DoNotOptimize(station.selected_output());
  }
}
BENCHMARK(BM_TuningWord)->Repetitions(kRepeats);

// The same word when none of its inputs changed: the remembered one.
void BM_TuningWordRemembered(benchmark::State& state) {
  Station station;
  VfoSettings& settings = station.settings;
  settings = default_settings();
  settings.selected_vfo = 1;
  station.update_derived_values();
  for (auto _ : state) {
    benchmark::DoNotOptimize(settings.frequency[1]);
    benchmark::DoNotOptimize(station.selected_output());
  }
}
BENCHMARK(BM_TuningWordRemembered)->Repetitions(kRepeats);

}  // namespace
}  // namespace ddsvfo
