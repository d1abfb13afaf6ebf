// The benchmark binary's entry: runs every benchmark as usual, then prints
// one table of the figures that have goals, each a ratio of two measurements
// taken in this same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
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

void row(const char* measure, const std::string& value, const std::string& against,
         const std::string& ratio, const char* goal, bool met) {
  std::printf("%-44s %-24s %-28s %-10s %-10s %s\n", measure, value.c_str(), against.c_str(),
              ratio.c_str(), goal, met ? "met" : "NOT MET");
}

std::string fmt(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

using Results = std::map<std::string, Result>;

// The result of benchmark `name`, or null when it did not run.
const Result* find(const Results& results, const std::string& name) {
  const auto it = results.find(name);
  return it == results.end() ? nullptr : &it->second;
}

// The median, then the smallest and the largest, in microseconds.
std::string us(Spread s) {
  return fmt("%.2f", s.med * 1e6) + fmt(" (%.2f-", s.min * 1e6) + fmt("%.2f) us", s.max * 1e6);
}

// Bytes on each terminal type: the program's median (min-max over the
// repeated changes) against the plain ncurses program's median and the
// minimum for the same cells, self-contained and with the colours kept.
void terminal_byte_rows(const Results& results) {
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
    const Result* r = find(results, std::string("BM_TerminalBytes/") + term + "/iterations:1");
    if (r == nullptr || !r->counters.count("step_med")) continue;
    auto c = [&](const std::string& key) { return r->counters.at(key); };
    auto spread = [&](const std::string& key) {
      return fmt("%.0f", c(key + "_med")) + fmt(" (%.0f-", c(key + "_min")) +
             fmt("%.0f) B", c(key + "_max"));
    };
    row((std::string("bytes per 1 Hz step, ") + term).c_str(), spread("step"),
        fmt("ncurses %.0f, ", c("step_reference_med")) +
            fmt("min %.0f/", c("step_minimum_med")) + fmt("%.0f", c("step_kept_med")),
        fmt("%.0f %%", 100 * c("step_med") / c("step_reference_med")), "<= 16 B",
        c("step_max") <= 16);
    row((std::string("bytes for VFO A -> B, ") + term).c_str(), spread("ab"),
        fmt("ncurses %.0f, ", c("ab_reference_med")) + fmt("min %.0f/", c("ab_minimum_med")) +
            fmt("%.0f", c("ab_kept_med")),
        fmt("%.0f %%", 100 * c("ab_med") / c("ab_reference_med")), "<= 80 B", c("ab_max") <= 80);
  }
}

// The tuning word and the main loop's pass: figures with repetitions.
void pass_rows(const Results& results) {
  // The tuning word through MPFR, computed afresh, against the x87's on x86-64.
  if (const Result* word = find(results, "BM_TuningWord")) {
    const Spread w = spread_of(word->repeats);
    const Result* x87 = find(results, "BM_TuningWordX87");
    const double x = x87 ? spread_of(x87->repeats).med : 0;
    row("tuning word (MPFR) / x87", us(w),
        x87 ? fmt("x87 %.3f us", x * 1e6) : std::string("no x87 here"),
        x87 ? fmt("%.1f x", w.med / x) : std::string(), "< 1 us", w.max < 1e-6);
  }
  // The pass's software, cold and hot, against the port time's floor: the
  // system calls of a frequency load through ppdev, one per write. Met when
  // the slowest repetition is within 10 us and within 4 % of the calls'
  // median.
  if (const Result* calls = find(results, "BM_PortSyscalls")) {
    const Spread port = spread_of(calls->repeats);
    const std::string against =
        std::to_string(ddsvfo::kWritesPerLoad) + fmt(" ioctls %.0f us", port.med * 1e6);
    for (const auto& [measure, name] :
         {std::pair{"pass software, cold (a key per 50 ms)",
                    "BM_PassCold/iterations:1/manual_time"},
          std::pair{"pass software, hot (keys back to back)", "BM_PassHot"},
          std::pair{"pass software, nothing changed", "BM_PassUnchanged"}}) {
      const Result* pass = find(results, name);
      if (pass == nullptr) continue;
      const Spread p = spread_of(pass->repeats);
      row(measure, us(p), against, fmt("%.1f %%", 100 * p.med / port.med), "<=10us,4%",
          p.max <= 10e-6 && p.max / port.med <= 0.04);
    }
  }
  if (const Result* load = find(results, "BM_FrequencyLoad")) {
    const std::string measure =
        "  a load's own software (" + std::to_string(ddsvfo::kWritesPerLoad) + " sim writes)";
    std::printf("%-44s %s\n", measure.c_str(), us(spread_of(load->repeats)).c_str());
  }
  if (const Result* r = find(results, "BM_PassColdSteps/iterations:1/manual_time")) {
    std::printf("%-44s clamp %.2f us, panel %.2f us, tuning word %.2f us\n",
                "  its steps, cold (medians)", r->counters.at("clamp_us"),
                r->counters.at("draw_us"), r->counters.at("word_us"));
  }
}

// The CPU while the program waits, and how fast a lone Esc ends it.
void idle_rows(const Results& results) {
  if (const Result* r = find(results, "BM_IdleCpu/0/iterations:1")) {
    const double share = r->counters.at("cpu_share_of_core");
    row("idle CPU, keyboard mode, 3 s", fmt("%.3f %%", 100 * share), "one core", "", "<= 0.5 %",
        share <= 0.005);
  }
  if (const Result* r = find(results, "BM_IdleCpu/1/iterations:1")) {
    const double share = r->counters.at("cpu_share_of_core");
    row("idle CPU, external mode, 3 s", fmt("%.3f %%", 100 * share), "one core", "", "<= 2 %",
        share <= 0.02);
  }
  if (const Result* r = find(results, "BM_EscToExit/iterations:3")) {
    const double ms = r->counters.at("esc_to_exit_ms");
    row("lone Esc to process end", fmt("%.1f ms", ms), "", "", "< 50 ms", ms < 50);
  }
}

// Calls below the GPIO and FTDI backends per retune (one frequency load).
void backend_call_rows(const Results& results) {
  if (const Result* r = find(results, "BM_RetuneGpioCalls")) {
    const double per_write = r->counters.at("calls_per_write");
    row("GPIO bulk sets per data-register write", fmt("%.2f", per_write),
        fmt("%.0f per retune", r->counters.at("calls_per_retune")), "", "1",
        per_write <= 1.0);
  }
  if (const Result* r = find(results, "BM_RetuneFtdiTransfers")) {
    const double per_retune = r->counters.at("calls_per_retune");
    row("FTDI USB transfers per retune", fmt("%.2f", per_retune),
        fmt("%.0f writes", ddsvfo::kWritesPerLoad), "", "<= 2", per_retune <= 2.0);
  }
}

// Keys: the median time from a key to the screen showing it (min-max of
// the rounds' medians) against the plain ncurses program and the raw echo;
// the system calls per key (median, min-max of the repeats); external mode
// reading a status file, against the bare 1 ms loop that reads the same
// file with pread: medians of the rounds (min-max).
void key_rows(const Results& results) {
  if (const Result* r = find(results, "BM_KeyToScreen/iterations:1")) {
    auto c = [&](const std::string& key) { return r->counters.at(key); };
    const double program = c("ddsvfo_us_med"), reference = c("ncurses_us_med");
    row("key to screen, median (slowdown 0)",
        fmt("%.0f", program) + fmt(" (%.0f-", c("ddsvfo_us_round_min")) +
            fmt("%.0f) us", c("ddsvfo_us_round_max")),
        fmt("ncurses %.0f us, ", reference) + fmt("echo %.0f us", c("echo_us_med")),
        fmt("%.2f x", program / reference), "<= 1.1 x", program <= 1.1 * reference);
  }
  if (const Result* r = find(results, "BM_SyscallsPerKey/iterations:1")) {
    auto c = [&](const std::string& key) { return r->counters.at(key); };
    row("system calls per key",
        fmt("%.1f", c("ddsvfo_calls_med")) + fmt(" (%.1f-", c("ddsvfo_calls_min")) +
            fmt("%.1f)", c("ddsvfo_calls_max")),
        fmt("ncurses %.1f, ", c("ncurses_calls_med")) + fmt("echo %.1f", c("echo_calls_med")), "",
        "<= 4", c("ddsvfo_calls_max") <= 4);
  }
  if (const Result* r = find(results, "BM_IdleExternalStatusFile/iterations:1")) {
    auto c = [&](const std::string& key) { return r->counters.at(key); };
    const double program = c("program_cpu_med"), loop = c("loop_cpu_med");
    row("idle CPU, external mode, --status-file",
        fmt("%.2f", 100 * program) + fmt(" (%.2f-", 100 * c("program_cpu_min")) +
            fmt("%.2f) %%", 100 * c("program_cpu_max")),
        fmt("1 ms pread loop %.2f %%", 100 * loop), fmt("%.2f x", program / loop), "<= 1.2 x",
        program <= 1.2 * loop);
  }
}

// Network control, against Hamlib's rigctld run in the same benchmark:
// the medians of the rounds.
void network_rows(const Results& results) {
  for (const char* clients : {"1", "8"}) {
    const Result* r = find(results, std::string("BM_RigctlReads/") + clients + "/iterations:1");
    if (r == nullptr || !r->counters.count("ours_med")) continue;
    const double ours = r->counters.at("ours_med"), real = r->counters.at("rigctld_med");
    row((std::string("rigctl f round trips/s, ") + clients +
         (clients[0] == '1' ? " client" : " clients")).c_str(),
        fmt("%.0f /s", ours), fmt("rigctld %.0f /s", real), fmt("%.1f x", ours / real), ">= 3 x",
        ours >= 3 * real);
  }
  if (const Result* r = find(results, "BM_RigctlSets/iterations:1");
      r && r->counters.count("ours_med")) {
    const double rate = r->counters.at("ours_med");
    row("F round trips/s, full pass, slowdown 0", fmt("%.0f /s", rate), "", "",
        ">= 5000/s", rate >= 5000);
  }
  if (const Result* r = find(results, "BM_KeyToScreenUnderFlood/iterations:1");
      r && r->counters.count("flood_ms_med")) {
    const double flood = r->counters.at("flood_ms_med"), idle = r->counters.at("idle_ms_med");
    row("key to screen, 8 clients flooding f", fmt("%.3f ms", flood), fmt("idle %.3f ms", idle),
        fmt("%.2f x", flood / idle), "<= 1.5 x", flood <= 1.5 * idle);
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
  const Spread c = spread_of(per_count);
  row("delay loop: ns per count",
      fmt("%.3f", c.med) + fmt(" (%.3f-", c.min) + fmt("%.3f) ns", c.max),
      fmt("+ %.1f ns per write", spread_of(idle->repeats).med * 1e9), fmt("r2 %.5f", r * r),
      "linear", r * r > 0.999);
}

void print_summary(const Results& results) {
  std::printf("\nSummary\n%-44s %-24s %-28s %-10s %-10s %s\n", "measure", "value", "against",
              "ratio", "goal", "");
  terminal_byte_rows(results);
  pass_rows(results);
  idle_rows(results);
  backend_call_rows(results);
  key_rows(results);
  network_rows(results);
  delay_loop_row(results);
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
