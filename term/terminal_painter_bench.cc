// SPDX-License-Identifier: GPL-3.0-or-later
// What the painter costs the program per update: one digit of the red line
// changed, painted for xterm-256color.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "term/terminal_painter.h"
#include "term/terminfo.h"

namespace ddsvfo {
namespace {

// A painted blue screen whose red line gets its next digit at each update.
struct OneDigit {
  // Empty where xterm-256color is unknown to terminfo (the benchmark is
  // then skipped).
  static std::optional<OneDigit> make(benchmark::State& state) {
    TerminalCapabilities caps;
    if (!terminfo_capabilities("xterm-256color", &caps)) {
      state.SkipWithError("xterm-256color unknown to terminfo");
      return std::nullopt;
    }
    return std::optional<OneDigit>(std::in_place, caps);
  }
  explicit OneDigit(const TerminalCapabilities& caps) : painter(caps) {
    screen.set_background(kBlue);
    screen.clear();
    screen.set_cursor_visible(false);
    painter.paint(screen, &out);
    screen.set_foreground(kWhite);
    screen.set_background(kRed);
  }

  void update() {
    screen.move_to(18, 2);
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    screen.put(digit);
    out.clear();
    painter.paint(screen, &out);
    benchmark::DoNotOptimize(out.data());
  }

  TerminalPainter painter;
  Screen screen;
  std::string out;
  char digit = '0';
};

void BM_PaintOneDigit(benchmark::State& state) {
  auto one = OneDigit::make(state);
  if (!one) return;
  for (auto _ : state) one->update();
  state.counters["bytes"] = static_cast<double>(one->out.size());
}
BENCHMARK(BM_PaintOneDigit);

// The same update 50 ms after the last, as an operator's keys come: the
// painter's rows are no longer in the caches. Each repetition times 15
// updates one by one and counts their median as its time.
void BM_PaintOneDigitCold(benchmark::State& state) {
  auto one = OneDigit::make(state);
  if (!one) return;
  std::vector<double> seconds;
  for (auto _ : state) {
    seconds.clear();
    for (int i = 0; i < 15; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const auto start = std::chrono::steady_clock::now();
      one->update();
      const auto end = std::chrono::steady_clock::now();
      seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    state.SetIterationTime(seconds[seconds.size() / 2]);
  }
}
BENCHMARK(BM_PaintOneDigitCold)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ddsvfo
