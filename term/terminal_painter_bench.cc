// SPDX-License-Identifier: GPL-3.0-or-later
// What the painter costs the program per update: one digit of the red line
// changed, painted for xterm-256color.
#include <benchmark/benchmark.h>

#include "term/terminal_painter.h"
#include "term/terminfo.h"

namespace ddsvfo {
namespace {

void BM_PaintOneDigit(benchmark::State& state) {
  TerminalCapabilities caps;
  if (!terminfo_capabilities("xterm-256color", &caps)) {
    state.SkipWithError("xterm-256color unknown to terminfo");
    return;
  }
  TerminalPainter painter(caps);
  Screen screen;
  screen.set_background(kBlue);
  screen.clear();
  screen.set_cursor_visible(false);
  std::string out;
  painter.paint(screen, &out);
  screen.set_foreground(kWhite);
  screen.set_background(kRed);
  char digit = '0';
  for (auto _ : state) {
    screen.move_to(18, 2);
    digit = digit == '9' ? '0' : static_cast<char>(digit + 1);
    screen.put(digit);
    out.clear();
    painter.paint(screen, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_PaintOneDigit);

}  // namespace
}  // namespace ddsvfo
