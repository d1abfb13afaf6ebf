// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of the link's port traffic through the simulator: one write with
// its slow-down delay at several counts (the delay must grow linearly and
// never be collapsed by the optimiser), and one frequency load.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"
#include "port/port_io.h"
#include "port/port_sim.h"
#include "port/port_trace.h"

namespace ddsvfo {
namespace {

// A link of its own on the simulator, port 2 selected.
struct SimLink {
  SimLink(PortBackend* port, std::uint16_t slowdown) : io(port) {
    station.settings = default_settings();
    station.settings.slowdown = slowdown;
    (void)io.select_port(2);
  }

  Station station;
  PortIo io;
  DdsLink link{station, io};
};

void BM_PortWrite(benchmark::State& state) {
  SimPort port("");
  SimLink sim(&port, static_cast<std::uint16_t>(state.range(0)));
  LineDriver& lines = sim.link.lines();
  for (auto _ : state) {
    lines.clear_lines(kSclk);
  }
  state.counters["slowdown"] = static_cast<double>(state.range(0));
  if (state.range(0) > 0) {
    // Seconds per counted increment: constant across the counts when the
    // delay is linear.
    state.counters["per_count"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  }
}
BENCHMARK(BM_PortWrite)->Arg(0)->Arg(1000)->Arg(10000)->Arg(65535)->Repetitions(5);

void BM_FrequencyLoad(benchmark::State& state) {
  SimPort port("");
  SimLink sim(&port, 0);
  sim.link.lines().set_latch(0x06);
  std::int32_t word = 23'450'521;
  for (auto _ : state) {
    sim.link.load_frequency(word);
    ++word;
  }
  state.counters["writes"] = kWritesPerLoad;
  state.counters["per_write"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kWritesPerLoad,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrequencyLoad)->Repetitions(5);

// The same load traced to /dev/null, as the whole-pass benchmark runs the
// program: what the trace adds to a load (its lines formatted, one write).
void BM_TracedFrequencyLoad(benchmark::State& state) {
  std::unique_ptr<TracePort> trace;
  if (!TracePort::open("/dev/null", std::make_unique<SimPort>(""), &trace).ok()) {
    state.SkipWithError("cannot trace to /dev/null");
    return;
  }
  SimLink sim(trace.get(), 0);
  sim.link.lines().set_latch(0x06);
  std::int32_t word = 23'450'521;
  for (auto _ : state) {
    sim.link.load_frequency(word);
    ++word;
  }
}
BENCHMARK(BM_TracedFrequencyLoad)->Repetitions(5);

}  // namespace
}  // namespace ddsvfo
