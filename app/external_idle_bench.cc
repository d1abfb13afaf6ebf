// SPDX-License-Identifier: GPL-3.0-or-later
// External mode while nothing changes, over the GPIO backend and the ppdev
// backend on the fakes of their library and system calls: the main loop in
// a thread of its own, its wait a real ppoll as on a terminal, and the
// times the scheduler put that thread on a processor over a few seconds
// (its wake-ups) against a bare loop that sleeps 1 ms at a time in the same
// way. The GPIO fake's edge descriptor is an eventfd that no edge makes
// ready, so the loop should not wake at all; ppdev cannot tell a change of
// pins 12 and 13 and is polled every millisecond.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/main_loop.h"
#include "console/console.h"
#include "console/console_backend.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/fake_gpiod_calls.h"
#include "port/fake_sys_calls.h"
#include "port/port_gpio.h"
#include "port/port_io.h"
#include "port/port_ppdev.h"

namespace ddsvfo {
namespace {

// A terminal with no keys whose wait is a real ppoll; asked to end, it
// reports SIGTERM, and its own eventfd wakes the wait that is sleeping.
class SleepingConsole : public ConsoleBackend {
 public:
  SleepingConsole() : wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~SleepingConsole() override { close(wake_); }
  void end() {
    ending_ = true;
    const eventfd_t one = 1;
    (void)write(wake_, &one, sizeof one);
  }

  void present(const Screen&) override {}
  bool key_available() override { return false; }
  std::uint8_t read_key() override { return 0; }
  bool shift_held() override { return false; }
  void drop_keys() override {}
  int input_descriptor() override { return -1; }
  void wait(std::span<pollfd> watches, int timeout_ms) override {
    watches_.assign(watches.begin(), watches.end());
    watches_.push_back({wake_, POLLIN, 0});
    timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    ppoll(watches_.data(), watches_.size(), timeout_ms < 0 ? nullptr : &limit, nullptr);
    for (std::size_t i = 0; i < watches.size(); ++i) watches[i].revents = watches_[i].revents;
  }
  bool break_requested() override { return false; }
  int termination_signal() override { return ending_ ? SIGTERM : 0; }
  bool take_continued() override { return false; }
  void resume() override {}
  [[noreturn]] void exit_program(const char*, const char*, int) override { std::abort(); }
  [[noreturn]] void exit_by_signal(const char*, const char*, int) override { std::abort(); }

 private:
  int wake_;
  std::atomic<bool> ending_{false};
  std::vector<pollfd> watches_;
};

// The times thread `tid` of this process was put on a processor.
long long runs_of(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  long long run_ns = 0, wait_ns = 0, runs = 0;
  in >> run_ns >> wait_ns >> runs;
  return runs;
}

constexpr int kRounds = 3;
constexpr int kSeconds = 2;

// Wake-ups per second of `body` run in a thread, which ends when `stop` is
// called; over kSeconds after a short settling.
double wakeups_per_second(const std::function<void(std::atomic<pid_t>*)>& body,
                          const std::function<void()>& stop) {
  std::atomic<pid_t> tid{0};
  std::thread thread([&] { body(&tid); });
  while (tid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long long before = runs_of(tid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  const long long after = runs_of(tid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop();
  thread.join();
  return static_cast<double>(after - before) / seconds;
}

// The main loop in external mode over `port`, selected on VFO D as the
// pins read (all high).
double loop_wakeups(PortBackend& backend) {
  SleepingConsole terminal;
  return wakeups_per_second(
      [&](std::atomic<pid_t>* tid) {
        Console console(&terminal);
        Station station;
        station.settings = default_settings();
        station.settings.slowdown = 0;
        station.settings.external_select = true;
        station.settings.selected_vfo = 3;
        station.update_derived_values();
        PortIo io(&backend);
        DdsLink link(station, io);
        link.initialise();
        MainLoop loop(console, station, link, io);
        *tid = static_cast<pid_t>(syscall(SYS_gettid));
        (void)loop.run();
      },
      [&] { terminal.end(); });
}

// The bare loop: a 1 ms ppoll with nothing to watch, again and again.
double bare_loop_wakeups() {
  std::atomic<bool> ending{false};
  return wakeups_per_second(
      [&](std::atomic<pid_t>* tid) {
        *tid = static_cast<pid_t>(syscall(SYS_gettid));
        const timespec millisecond = {0, 1000000L};
        while (!ending) ppoll(nullptr, 0, &millisecond, nullptr);
      },
      [&] { ending = true; });
}

void put_spread(benchmark::State& state, const std::string& name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  state.counters[name + "_min"] = v.front();
  state.counters[name + "_med"] = v[v.size() / 2];
  state.counters[name + "_max"] = v.back();
}

void BM_IdleExternalPort(benchmark::State& state, bool gpio) {
  std::vector<double> program, loop;
  bool polls = true;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      if (gpio) {
        FakeGpiodCalls gpiod;
        gpiod.record_sets = false;
        GpioPort port(gpiod, GpioOptions{});
        program.push_back(loop_wakeups(port));
        polls = port.status_change_descriptor() < 0;
      } else {
        FakeSysCalls sys;
        sys.files["/dev/parport0"] = {S_IFCHR, makedev(99, 0)};
        PpdevPort port(sys, "/nonexistent", "/dev/parport0");
        program.push_back(loop_wakeups(port));
        polls = port.status_change_descriptor() < 0;
      }
      loop.push_back(bare_loop_wakeups());
    }
  }
  put_spread(state, "wakeups", program);
  put_spread(state, "loop_wakeups", loop);
  state.counters["polls"] = polls ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_IdleExternalPort, gpio, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IdleExternalPort, ppdev, false)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ddsvfo
