// The benchmark binary's entry: runs every benchmark as usual, then prints
// one table of the figures that have goals, each a ratio of two measurements
// taken in this same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Result {
  double seconds_per_iteration = 0;
  std::map<std::string, double> counters;
};

// Keeps what the console shows, for the summary.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      Result& result = results[run.benchmark_name()];
      result.seconds_per_iteration = run.real_accumulated_time / static_cast<double>(run.iterations);
      for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Result> results;
};

// A real ISA/LPC printer port takes about 1 us per bus write; the simulator
// takes a few nanoseconds, so it cannot stand for the port's time.
constexpr double kHardwareWriteSeconds = 1e-6;
constexpr int kWritesPerLoad = 250;

void row(const char* measure, const std::string& value, const std::string& against,
         const std::string& ratio, const char* goal, bool met) {
  std::printf("%-44s %-14s %-28s %-10s %-10s %s\n", measure, value.c_str(), against.c_str(),
              ratio.c_str(), goal, met ? "met" : "NOT MET");
}

std::string fmt(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void print_summary(const std::map<std::string, Result>& results) {
  auto find = [&](const std::string& name) -> const Result* {
    const auto it = results.find(name);
    return it == results.end() ? nullptr : &it->second;
  };
  std::printf("\nSummary\n%-44s %-14s %-28s %-10s %-10s %s\n", "measure", "value", "against",
              "ratio", "goal", "");

  // Bytes on each terminal type: the program's median (min-max over the
  // repeated changes) against the plain ncurses program's median and the
  // minimum for the same cells, self-contained and with the colours kept.
  for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100"}) {
    const Result* r = find(std::string("BM_TerminalBytes/") + term + "/iterations:1");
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
  // The tuning word through MPFR, against the x87's on x86-64.
  if (const Result* word = find("BM_TuningWord")) {
    const Result* x87 = find("BM_TuningWordX87");
    const double w = word->seconds_per_iteration;
    row("tuning word (MPFR) / x87", fmt("%.3f us", w * 1e6),
        x87 ? fmt("x87 %.3f us", x87->seconds_per_iteration * 1e6) : std::string("no x87 here"),
        x87 ? fmt("%.1f x", w / x87->seconds_per_iteration) : std::string(), "< 1 us", w < 1e-6);
  }
  const Result* pass = find("BM_PassSoftware");
  const Result* load = find("BM_FrequencyLoad");
  if (pass && load) {
    const double p = pass->seconds_per_iteration, l = load->seconds_per_iteration;
    row("pass software / port time (sim, slowdown 0)", fmt("%.2f us", p * 1e6),
        fmt("250 sim writes %.2f us", l * 1e6), fmt("%.0f %%", 100 * p / l), "< 5 %",
        p / l < 0.05);
    const double hardware = kWritesPerLoad * kHardwareWriteSeconds + l;
    row("pass software / port time (1 us bus write)", fmt("%.2f us", p * 1e6),
        fmt("250 writes %.0f us", hardware * 1e6), fmt("%.1f %%", 100 * p / hardware), "< 5 %",
        p / hardware < 0.05);
  }
  if (const Result* r = find("BM_IdleCpu/0/iterations:1")) {
    const double share = r->counters.at("cpu_share_of_core");
    row("idle CPU, keyboard mode, 3 s", fmt("%.3f %%", 100 * share), "one core", "", "<= 0.5 %",
        share <= 0.005);
  }
  if (const Result* r = find("BM_IdleCpu/1/iterations:1")) {
    const double share = r->counters.at("cpu_share_of_core");
    row("idle CPU, external mode, 3 s", fmt("%.3f %%", 100 * share), "one core", "", "<= 2 %",
        share <= 0.02);
  }
  if (const Result* r = find("BM_EscToExit/iterations:3")) {
    const double ms = r->counters.at("esc_to_exit_ms");
    row("lone Esc to process end", fmt("%.1f ms", ms), "", "", "< 50 ms", ms < 50);
  }

  // Calls below the GPIO and FTDI backends per retune (250 writes).
  if (const Result* r = find("BM_RetuneGpioCalls")) {
    const double per_write = r->counters.at("calls_per_write");
    row("GPIO bulk sets per data-register write", fmt("%.2f", per_write),
        fmt("%.0f per retune", r->counters.at("calls_per_retune")), "", "1",
        per_write <= 1.0);
  }
  if (const Result* r = find("BM_RetuneFtdiTransfers")) {
    const double per_retune = r->counters.at("calls_per_retune");
    row("FTDI USB transfers per retune", fmt("%.2f", per_retune),
        fmt("%.0f writes", kWritesPerLoad), "", "<= 2", per_retune <= 2.0);
  }

  // Network control, against Hamlib's rigctld run in the same benchmark:
  // the medians of the rounds.
  for (const char* clients : {"1", "8"}) {
    const Result* r = find(std::string("BM_RigctlReads/") + clients + "/iterations:1");
    if (r == nullptr || !r->counters.count("ours_med")) continue;
    const double ours = r->counters.at("ours_med"), real = r->counters.at("rigctld_med");
    row((std::string("rigctl f round trips/s, ") + clients +
         (clients[0] == '1' ? " client" : " clients")).c_str(),
        fmt("%.0f /s", ours), fmt("rigctld %.0f /s", real), fmt("%.1f x", ours / real), ">= 3 x",
        ours >= 3 * real);
  }
  if (const Result* r = find("BM_RigctlSets/iterations:1"); r && r->counters.count("ours_med")) {
    const double rate = r->counters.at("ours_med");
    row("F round trips/s, full pass, slowdown 0", fmt("%.0f /s", rate), "", "",
        ">= 5000/s", rate >= 5000);
  }
  if (const Result* r = find("BM_KeyToScreenUnderFlood/iterations:1");
      r && r->counters.count("flood_ms_med")) {
    const double flood = r->counters.at("flood_ms_med"), idle = r->counters.at("idle_ms_med");
    row("key to screen, 8 clients flooding f", fmt("%.3f ms", flood), fmt("idle %.3f ms", idle),
        fmt("%.2f x", flood / idle), "<= 1.5 x", flood <= 1.5 * idle);
  }

  if (const Result* r = find("BM_CpuWithAPollingClient/iterations:1");
      r && r->counters.count("cpu_share_of_core")) {
    const double share = r->counters.at("cpu_share_of_core");
    row("CPU, a client polling f and m every 100 ms", fmt("%.3f %%", 100 * share), "one core", "",
        "<= 0.5 %", share <= 0.005);
  }

  // The delay loop: time per write against slowdown, least-squares line.
  std::vector<std::pair<double, double>> points;
  for (int count : {0, 1000, 10000, 65535}) {
    if (const Result* r = find("BM_PortWrite/" + std::to_string(count))) {
      points.emplace_back(count, r->seconds_per_iteration * 1e9);
    }
  }
  if (points.size() >= 2) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    for (auto [x, y] : points) {
      sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
    }
    const double n = static_cast<double>(points.size());
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / n;
    const double r = (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
    row("delay loop: ns per write vs slowdown", fmt("%.3f ns/count", slope),
        fmt("+ %.1f ns per write", intercept), fmt("r2 %.5f", r * r), "linear", r * r > 0.999);
  }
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
