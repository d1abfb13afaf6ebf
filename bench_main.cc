// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark binary's entry: runs every benchmark as usual, then prints
// one table of the figures, each goal judged by the one rule of kRule.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "dds/dds_link.h"

namespace {

struct Result {
  double seconds_per_iteration = 0;  // of the last repetition
  std::map<std::string, double> counters;
  std::vector<double> repeats;  // seconds per iteration of every repetition
};

// Keeps what the console shows, for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // Repetitions go under one name, without their "/repeats:N".
      std::string name = run.benchmark_name();
      if (const auto at = name.find("/repeats:"); at != std::string::npos) {
        name.erase(at, name.find('/', at + 1) - at);
      }
      Result& result = results[name];
      result.seconds_per_iteration = run.real_accumulated_time / static_cast<double>(run.iterations);
      result.repeats.push_back(result.seconds_per_iteration);
      for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Result> results;
};

// The smallest, the median and the largest of a figure's repetitions.
struct Spread {
  double min, med, max;
};
Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values.front(), values[values.size() / 2], values.back()};
}

// The rule every goal of the summary is judged by, once: the program's
// median against the median of its reference measured in the same run (or
// against a fixed bound where there is none). Each figure shows its spread
// over the run's rounds or repetitions as min / median / max. Counts that
// cannot vary (calls below a fake library) are listed without a goal.
constexpr char kRule[] =
    "Goals are judged on medians: the program's median against its reference's median from\n"
    "this same run, or against a fixed bound. Figures are min / median / max over the rounds.";

void row(const std::string& measure, const std::string& value, const std::string& against,
         const std::string& ratio, const std::string& goal, int met) {
  std::printf("%-46s %-30s %-30s %-10s %-10s %s\n", measure.c_str(), value.c_str(),
              against.c_str(), ratio.c_str(), goal.c_str(),
              met < 0 ? "" : met ? "met" : "NOT MET");
}

std::string fmt(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// "min / med / max" in `format`, then `unit`.
std::string spread_text(Spread s, const char* format, const char* unit) {
  return fmt(format, s.min) + " / " + fmt(format, s.med) + " / " + fmt(format, s.max) + unit;
}

using Results = std::map<std::string, Result>;

// The result of benchmark `name`, or null when it did not run.
const Result* find(const Results& results, const std::string& name) {
  const auto it = results.find(name);
  return it == results.end() ? nullptr : &it->second;
}

// The spread a benchmark put in its counters as NAME_min, _med and _max
// (times `scale`); null when it has none.
std::optional<Spread> counters(const Result* r, const std::string& name, double scale = 1) {
  if (r == nullptr || !r->counters.count(name + "_med")) return std::nullopt;
  return Spread{r->counters.at(name + "_min") * scale, r->counters.at(name + "_med") * scale,
                r->counters.at(name + "_max") * scale};
}

// Bytes on each terminal type against the plain ncurses program, and for
// the step and the VFO change against the minimum for the same cells with
// the colours kept (the program may not need more).
void terminal_byte_rows(const Results& results) {
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
    const Result* r = find(results, std::string("BM_TerminalBytes/") + term + "/iterations:1");
    for (const auto& [key, what] : {std::pair{"step", "1 Hz step"}, std::pair{"ab", "VFO A -> B"}}) {
      const auto ours = counters(r, key);
      const auto kept = counters(r, std::string(key) + "_kept");
      const auto ncurses = counters(r, std::string(key) + "_reference");
      if (!ours || !kept || !ncurses) continue;
      row(std::string("bytes, ") + what + ", " + term, spread_text(*ours, "%.0f", " B"),
          fmt("minimum %.0f, ", kept->med) + fmt("ncurses %.0f", ncurses->med),
          fmt("%.2f x min", ours->med / kept->med), "<= minimum", ours->med <= kept->med);
    }
    // The prompt's bytes before the carriage return joined the cursor
    // moves (the first run of these rows, 2026-12-25): none may grow.
    const std::map<std::string, std::pair<double, double>> kBefore = {
        {"xterm-256color", {49, 13}}, {"screen", {52, 49}}, {"tmux-256color", {52, 49}},
        {"linux", {48, 18}},          {"vt100", {37, 8}}};
    for (const auto& [key, what] :
         {std::pair{"open", "prompt open"}, std::pair{"close", "prompt close"}}) {
      const auto ours = counters(r, key);
      const auto ncurses = counters(r, std::string(key) + "_reference");
      if (!ours || !ncurses) continue;
      const auto& before = kBefore.at(term);
      const double bound = key[0] == 'o' ? before.first : before.second;
      row(std::string("bytes, ") + what + ", " + term, spread_text(*ours, "%.0f", " B"),
          fmt("ncurses %.0f", ncurses->med), fmt("%.2f x", ours->med / ncurses->med),
          fmt("<= %.0f B", bound), ours->med <= bound);
    }
  }
}

// The whole pass in the binary against the port time's floor: 250 ioctls
// (what ppdev makes for a load's writes), measured in this run.
void pass_rows(const Results& results) {
  if (const Result* word = find(results, "BM_TuningWord")) {
    const Spread w = spread_of(word->repeats);
    const Result* x87 = find(results, "BM_TuningWordX87");
    row("tuning word (integers)", spread_text({w.min * 1e6, w.med * 1e6, w.max * 1e6}, "%.3f", " us"),
        x87 ? fmt("x87 %.3f us", spread_of(x87->repeats).med * 1e6) : std::string("no x87 here"),
        x87 ? fmt("%.1f x", w.med / spread_of(x87->repeats).med) : std::string(), "< 1 us",
        w.med < 1e-6);
  }
  const Result* calls = find(results, "BM_PortSyscalls");
  const Result* whole = find(results, "BM_WholePass/iterations:1");
  if (calls != nullptr) {
    const Spread port = spread_of(calls->repeats);
    const std::string against = std::to_string(ddsvfo::kWritesPerLoad) +
                                fmt(" ioctls %.1f us", port.med * 1e6);
    // The probe needs the trace to see a load's end; what the trace adds
    // to a load (measured in this run) is taken off.
    const Result* plain = find(results, "BM_FrequencyLoad");
    const Result* traced = find(results, "BM_TracedFrequencyLoad");
    const double trace_us = plain && traced ? (spread_of(traced->repeats).med -
                                               spread_of(plain->repeats).med) * 1e6
                                            : 0;
    // A cold pass is set against the same calls made as cold, 50 ms after
    // the last: what a key's load through ppdev costs at that moment.
    const Result* cold_calls = find(results, "BM_PortSyscallsCold/iterations:1/manual_time");
    const Spread cold_port = cold_calls ? spread_of(cold_calls->repeats) : port;
    for (const auto& [key, what, bound] :
         {std::tuple{"cold_us", "whole pass, cold (a key per 50 ms)", 0.20},
          std::tuple{"hot_us", "whole pass, hot (slope over bursts)", 0.03}}) {
      const auto raw = counters(whole, key);
      if (!raw) continue;
      const bool cold = key[0] == 'c';
      const Spread& reference = cold ? cold_port : port;
      const Spread pass{raw->min - trace_us, raw->med - trace_us, raw->max - trace_us};
      const double ratio = pass.med / (reference.med * 1e6);
      row(what, spread_text(pass, "%.1f", " us"),
          std::to_string(ddsvfo::kWritesPerLoad) +
              fmt(cold ? " ioctls, cold, %.1f us" : " ioctls %.1f us", reference.med * 1e6),
          fmt("%.2f %%", 100 * ratio), fmt("<= %.0f %%", 100 * bound), ratio <= bound);
      if (cold) {
        row("  against the calls made hot", "", against,
            fmt("%.2f %%", 100 * pass.med / (port.med * 1e6)), "", -1);
      }
      row("  as probed, with the trace", spread_text(*raw, "%.1f", " us"),
          fmt("the trace adds %.1f us", trace_us), "", "", -1);
    }
    if (const auto shown = counters(whole, "cold_shown_us")) {
      row("  cold: from the read to the terminal write", spread_text(*shown, "%.1f", " us"), "",
          "", "", -1);
    }
    if (const auto written = counters(whole, "cold_written_us")) {
      const auto echo = counters(whole, "echo_written_us");
      row("  cold: read's return to the write's end", spread_text(*written, "%.1f", " us"),
          echo ? fmt("raw echo %.1f us", echo->med) : std::string(),
          echo ? fmt("%.2f x", written->med / echo->med) : std::string(), "", -1);
    }
    if (const auto echo = counters(whole, "echo_written_us")) {
      row("  the raw echo, cold, the same", spread_text(*echo, "%.1f", " us"),
          "", "", "", -1);
    }
    row("  250 ioctls (the port's floor)",
        spread_text({port.min * 1e6, port.med * 1e6, port.max * 1e6}, "%.1f", " us"), "", "", "",
        -1);
    if (cold_calls != nullptr) {
      row("  250 ioctls, cold (50 ms after the last)",
          spread_text({cold_port.min * 1e6, cold_port.med * 1e6, cold_port.max * 1e6}, "%.1f",
                      " us"),
          "", "", "", -1);
    }
  }
  // The pass's software alone, in this process: no key, paint or load.
  for (const auto& [name, what] :
       {std::pair{"BM_PassCold/iterations:1/manual_time", "  clamp, panel, word in-process, cold"},
        std::pair{"BM_PassHot", "  clamp, panel, word in-process, hot"}}) {
    if (const Result* r = find(results, name)) {
      const Spread p = spread_of(r->repeats);
      row(what, spread_text({p.min * 1e6, p.med * 1e6, p.max * 1e6}, "%.2f", " us"), "", "", "", -1);
    }
  }
  if (const Result* r = find(results, "BM_PassColdSteps/iterations:1/manual_time")) {
    std::printf("%-46s clamp %.2f us, panel %.2f us, tuning word %.2f us (medians)\n",
                "  its steps, cold", r->counters.at("clamp_us"), r->counters.at("draw_us"),
                r->counters.at("word_us"));
  }
}

// Keys: from the key to the screen showing it, against the plain ncurses
// program (min and max are those of the rounds' medians); calls per key.
void key_rows(const Results& results) {
  if (const Result* r = find(results, "BM_KeyToScreen/iterations:1")) {
    auto c = [&](const std::string& key) { return r->counters.at(key); };
    const double reference = c("ncurses_us_med");
    for (const auto& [name, what, bound] :
         {std::tuple{"ddsvfo", "key to screen, slowdown 0", 1.1},
          std::tuple{"ddsvfo1000", "key to screen, slowdown 1000", 1.05}}) {
      if (!r->counters.count(std::string(name) + "_us_med")) continue;
      const double ours = c(std::string(name) + "_us_med");
      row(what,
          spread_text({c(std::string(name) + "_us_round_min"), ours,
                       c(std::string(name) + "_us_round_max")},
                      "%.0f", " us"),
          fmt("ncurses %.0f us, ", reference) + fmt("echo %.0f us", c("echo_us_med")),
          fmt("%.2f x", ours / reference), fmt("<= %.2f x", bound), ours <= bound * reference);
    }
  }
  if (const Result* r = find(results, "BM_SyscallsPerKey/iterations:1")) {
    const Spread calls = *counters(r, "ddsvfo_calls");
    row("system calls per key", spread_text(calls, "%.1f", ""),
        fmt("ncurses %.1f, ", r->counters.at("ncurses_calls_med")) +
            fmt("echo %.1f", r->counters.at("echo_calls_med")),
        "", "<= 4", calls.med <= 4);
  }
}

// Waiting: the CPU in keyboard mode, the wake-ups in external mode (none
// where the port signals a change, against the bare 1 ms loop where it must
// be polled), and how fast a lone Esc ends the program.
void idle_rows(const Results& results) {
  if (const auto share = counters(find(results, "BM_IdleCpu/iterations:1"), "cpu_share", 100)) {
    row("idle CPU, keyboard mode", spread_text(*share, "%.3f", " %"), "one core", "", "<= 0.5 %",
        share->med <= 0.5);
  }
  if (const Result* r = find(results, "BM_IdleExternalStatusFile/iterations:1")) {
    if (const auto wakeups = counters(r, "program_wakeups")) {
      row("external idle, sim --status-file, wake-ups/s", spread_text(*wakeups, "%.0f", ""),
          fmt("1 ms loop %.0f/s", r->counters.at("loop_wakeups_med")), "", "0",
          wakeups->med < 0.5);
    }
  }
  for (const auto& [name, what] :
       {std::pair{"BM_IdleExternalPort/gpio/iterations:1", "external idle, gpio (fake), wake-ups/s"},
        std::pair{"BM_IdleExternalPort/ppdev/iterations:1",
                  "external idle, ppdev (fake), wake-ups/s"}}) {
    const Result* r = find(results, name);
    const auto wakeups = counters(r, "wakeups");
    const auto loop = counters(r, "loop_wakeups");
    if (!wakeups || !loop) continue;
    const bool polls = r->counters.count("polls") && r->counters.at("polls") != 0;
    if (polls) {
      row(what, spread_text(*wakeups, "%.0f", ""), fmt("1 ms loop %.0f/s", loop->med),
          fmt("%.2f x", wakeups->med / loop->med), "<= 1.1 x", wakeups->med <= 1.1 * loop->med);
    } else {
      row(what, spread_text(*wakeups, "%.0f", ""), fmt("1 ms loop %.0f/s", loop->med), "", "0",
          wakeups->med < 0.5);
    }
  }
  if (const auto ms = counters(find(results, "BM_EscToExit/iterations:5"), "esc_ms")) {
    row("lone Esc to process end", spread_text(*ms, "%.1f", " ms"), "", "", "< 50 ms",
        ms->med < 50);
  }
}

// Network control, against Hamlib's rigctld run in the same benchmark.
void network_rows(const Results& results) {
  for (const char* clients : {"1", "8"}) {
    const Result* r = find(results, std::string("BM_RigctlReads/") + clients + "/iterations:1");
    const auto ours = counters(r, "ours");
    const auto real = counters(r, "rigctld");
    if (!ours || !real) continue;
    row(std::string("rigctl f round trips/s, ") + clients + (clients[0] == '1' ? " client" : " clients"),
        spread_text(*ours, "%.0f", ""), fmt("rigctld %.0f /s", real->med),
        fmt("%.1f x", ours->med / real->med), ">= 3 x", ours->med >= 3 * real->med);
  }
  if (const auto rate = counters(find(results, "BM_RigctlSets/iterations:1"), "ours")) {
    row("F round trips/s, full pass, slowdown 0", spread_text(*rate, "%.0f", ""), "", "",
        ">= 5000/s", rate->med >= 5000);
  }
  if (const Result* r = find(results, "BM_KeyToScreenUnderFlood/iterations:1")) {
    const auto flood = counters(r, "flood_ms");
    const auto idle = counters(r, "idle_ms");
    if (flood && idle) {
      row("key to screen, 8 clients flooding f", spread_text(*flood, "%.3f", " ms"),
          fmt("idle %.3f ms", idle->med), fmt("%.2f x", flood->med / idle->med), "<= 1.5 x",
          flood->med <= 1.5 * idle->med);
    }
  }
  if (const Result* r = find(results, "BM_CpuWithAPollingClient/iterations:1");
      r && r->counters.count("cpu_share_of_core")) {
    const double share = r->counters.at("cpu_share_of_core");
    row("CPU, a client polling f and m every 100 ms", fmt("%.3f %%", 100 * share), "one core", "",
        "<= 0.5 %", share <= 0.005);
  }
}

// The delay loop: the cost of one count, from each repetition's writes at
// 65535 and at 0 counts; and the fit of a straight line through the
// medians at all four counts, which shows whether the cost is linear.
void delay_loop_row(const Results& results) {
  const Result* idle = find(results, "BM_PortWrite/0");
  const Result* longest = find(results, "BM_PortWrite/65535");
  if (idle == nullptr || longest == nullptr) return;
  std::vector<double> per_count;
  for (std::size_t k = 0; k < std::min(idle->repeats.size(), longest->repeats.size()); ++k) {
    per_count.push_back((longest->repeats[k] - idle->repeats[k]) / 65535 * 1e9);
  }
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, n = 0;
  for (int count : {0, 1000, 10000, 65535}) {
    const Result* r = find(results, "BM_PortWrite/" + std::to_string(count));
    if (r == nullptr) continue;
    const double x = count, y = spread_of(r->repeats).med * 1e9;
    sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y, n += 1;
  }
  const double r = (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
  row("delay loop: ns per count", spread_text(spread_of(per_count), "%.3f", " ns"),
      fmt("+ %.1f ns per write", spread_of(idle->repeats).med * 1e9), fmt("r2 %.5f", r * r),
      "linear", r * r > 0.999);
}

// Counts on the fakes of the GPIO and FTDI libraries: the same on every
// machine, listed without a goal.
void count_rows(const Results& results) {
  if (const Result* r = find(results, "BM_RetuneGpioCalls")) {
    row("count: GPIO bulk sets per data-register write",
        fmt("%.2f", r->counters.at("calls_per_write")),
        fmt("%.0f per retune", r->counters.at("calls_per_retune")), "", "", -1);
  }
  if (const Result* r = find(results, "BM_RetuneFtdiTransfers")) {
    row("count: FTDI USB transfers per retune", fmt("%.2f", r->counters.at("calls_per_retune")),
        fmt("%.0f writes", double{ddsvfo::kWritesPerLoad}), "", "", -1);
  }
}

void print_summary(const Results& results) {
  std::printf("\nSummary\n%s\n\n", kRule);
  row("measure", "min / median / max", "against (median)", "ratio", "goal", -1);
  terminal_byte_rows(results);
  key_rows(results);
  pass_rows(results);
  idle_rows(results);
  network_rows(results);
  delay_loop_row(results);
  count_rows(results);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_summary(reporter.results);
  return 0;
}
