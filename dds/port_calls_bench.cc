// SPDX-License-Identifier: GPL-3.0-or-later
// What a retune costs below the GPIO and FTDI backends: the library calls
// that reach the kernel or the USB bus per frequency load, counted by the
// fakes of the two call layers (one bulk set is one ioctl; each FTDI write,
// read or pin read is one USB transfer). The counts do not depend on the
// machine; the time per load is the backends' own software cost.
#include <benchmark/benchmark.h>

#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"
#include "port/fake_ftdi_calls.h"
#include "port/fake_gpiod_calls.h"
#include "port/port_ftdi.h"
#include "port/port_gpio.h"
#include "port/port_io.h"

namespace ddsvfo {
namespace {

// Initialises the link on `port`, then loads a new word per iteration.
template <typename CountCalls>
void run_retunes(benchmark::State& state, PortBackend* port, CountCalls count_calls) {
  Station station;
  station.settings = default_settings();
  station.settings.slowdown = 0;
  PortIo io(port);
  DdsLink link(station, io);
  link.initialise();
  const double init_calls = static_cast<double>(count_calls());
  std::int32_t word = 23'450'521;
  for (auto _ : state) {
    link.load_frequency(word);
    ++word;
  }
  const double per_retune =
      (static_cast<double>(count_calls()) - init_calls) / static_cast<double>(state.iterations());
  state.counters["calls_per_retune"] = per_retune;
  state.counters["calls_per_write"] = per_retune / double{kWritesPerLoad};
  state.counters["calls_per_init"] = init_calls;
}

void BM_RetuneGpioCalls(benchmark::State& state) {
  FakeGpiodCalls gpiod;
  gpiod.record_sets = false;
  GpioPort port(gpiod, GpioOptions{});
  run_retunes(state, &port, [&] { return gpiod.set_count + gpiod.get_count; });
}
BENCHMARK(BM_RetuneGpioCalls);

void BM_RetuneFtdiTransfers(benchmark::State& state) {
  FakeFtdiCalls ftdi;
  ftdi.record_bytes = false;
  FtdiPort port(ftdi, FtdiOptions{});
  run_retunes(state, &port, [&] { return ftdi.transfers; });
}
BENCHMARK(BM_RetuneFtdiTransfers);

}  // namespace
}  // namespace ddsvfo
