// The running program measured from outside, in a pseudo-terminal: bytes
// written to the terminal per tuning step, idle CPU while waiting for keys,
// and the time from a lone Esc to the end of the process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/settings.h"
#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

constexpr char kTitle[] = "AD9832/AD9835 VFO by Quorin (v1.1)";

// A program at its main screen, on the simulated port, in a fresh directory.
struct Running {
  explicit Running(bool external) {
    VfoSettings s = default_settings();
    s.external_select = external;
    s.selected_vfo = 3;  // the sim port's pins read high: VFO D
    put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
    TerminalSession::Options options;
    options.directory = dir.path();
    options.args = {"--port=sim"};
    session = std::make_unique<TerminalSession>(options);
    session->wait_for_text(kTitle);
    session->settle(300);
  }
  ScratchDirectory dir;
  std::unique_ptr<TerminalSession> session;
};

// Nanoseconds the process has run on a processor (the scheduler's own
// account, far finer than the 10 ms clock ticks of /proc/PID/stat).
long long cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

void BM_TerminalBytesPerTuningStep(benchmark::State& state) {
  Running run(false);
  constexpr int kSteps = 200;
  long step_bytes = 0, redraw_bytes = 0;
  for (auto _ : state) {
    const long before = run.session->total_bytes();
    for (int i = 0; i < kSteps; ++i) {
      run.session->send(keys::kRight);
      run.session->settle(20);
    }
    step_bytes = run.session->total_bytes() - before;
    // A full rebuild of the screen for comparison: an empty prompt answer
    // clears the screen and draws the frame and the whole panel again.
    const long mid = run.session->total_bytes();
    run.session->send("s");
    run.session->settle(50);
    run.session->send(keys::kEnter);
    run.session->settle(100);
    redraw_bytes = run.session->total_bytes() - mid;
  }
  state.counters["bytes_per_step"] = static_cast<double>(step_bytes) / kSteps;
  state.counters["bytes_full_redraw"] = static_cast<double>(redraw_bytes);
  state.counters["ratio"] = static_cast<double>(step_bytes) / kSteps / redraw_bytes;
}
BENCHMARK(BM_TerminalBytesPerTuningStep)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleCpu(benchmark::State& state) {
  Running run(state.range(0) != 0);
  double share = 0;
  for (auto _ : state) {
    const long long before = cpu_ns(run.session->pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    share = static_cast<double>(cpu_ns(run.session->pid()) - before) / 1e9 / seconds;
  }
  state.SetLabel(state.range(0) ? "external" : "keyboard");
  state.counters["cpu_share_of_core"] = share;
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EscToExit(benchmark::State& state) {
  double total_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Running run(false);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    run.session->send(keys::kEsc);
    run.session->wait_exit(5000);
    total_ms +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["esc_to_exit_ms"] =
      benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EscToExit)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ddsvfo::e2e
