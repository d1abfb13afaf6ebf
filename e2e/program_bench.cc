// SPDX-License-Identifier: GPL-3.0-or-later
// The running program measured from outside, in a pseudo-terminal: bytes
// written to the terminal per tuning step and per change of VFO on five
// terminal types, against a plain ncurses program and against the minimum
// the changed cells need; the time from a key to the screen showing it and
// the system calls per key, against the plain ncurses program and a raw
// echo; idle CPU while waiting for keys, and in external mode against a
// bare loop that reads the status file as often; and the time from a lone
// Esc to the end of the process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/screen.h"
#include "core/settings.h"
#include "e2e/terminal_session.h"
#include "e2e/terminfo_keys.h"
#include "term/colour_map.h"
#include "term/terminfo.h"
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

// The scheduler's account of a process: nanoseconds run on a processor (far
// finer than the 10 ms clock ticks of /proc/PID/stat) and the times it was
// put on one (its wakeups, near enough, for a process that sleeps).
struct SchedStat {
  long long run_ns = 0, waiting_ns = 0, runs = 0;
};
SchedStat sched_stat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  SchedStat stat;
  in >> stat.run_ns >> stat.waiting_ns >> stat.runs;
  return stat;
}
long long cpu_ns(pid_t pid) { return sched_stat(pid).run_ns; }

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// --- Bytes written to the terminal -----------------------------------------

const char* const kTerminalTypes[] = {"xterm-256color", "screen", "tmux-256color", "linux",
                                      "vt100"};
constexpr int kSteps = 30;        // 1 Hz steps measured per program and type
constexpr int kSelections = 6;    // VFO A -> B changes measured
constexpr int kPrompts = 4;       // prompts opened and closed

// A cell as the emulator shows it.
struct Look {
  char ch = ' ';
  int fg = -1, bg = -1;
  bool bold = false, reverse = false;
  bool operator==(const Look&) const = default;
};
using Snapshot = std::vector<Look>;  // 25 rows of 80, row-major

Snapshot snapshot(const TerminalSession& s) {
  Snapshot cells;
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::string text = s.row_text(row);
    for (int column = 1; column <= kScreenColumns; ++column) {
      cells.push_back({text[column - 1], s.foreground(column, row), s.background(column, row),
                       s.bold(column, row), s.reverse(column, row)});
    }
  }
  return cells;
}

// The joined length of SGR pieces, as one "ESC [ p;p;p m" when all are plain
// SGRs (what one combined change costs), else their plain sum.
std::size_t sgr_length(const std::vector<std::string>& pieces) {
  std::size_t sum = 0, joined = 3, parameters = 0;
  bool plain = true;
  for (const std::string& p : pieces) {
    sum += p.size();
    if (p.size() < 3 || p.compare(0, 2, "\033[") != 0 || p.back() != 'm' ||
        p.find_first_not_of("0123456789;", 2) != p.size() - 1) {
      plain = false;
      continue;
    }
    joined += std::max<std::size_t>(p.size() - 3, 1) + (parameters++ > 0 ? 1 : 0);
  }
  return plain && !pieces.empty() ? joined : sum;
}

// The minimum for a change of cells, from the terminal's terminfo strings:
// for each changed cell in reading order, the cheapest cursor move from
// where the last write left the cursor (none between neighbours), one
// combined SGR wherever the colours (or, without colours, bold and reverse
// video) must change, and the glyph. "Self-contained" starts each change
// from the terminal's own attributes and ends it with sgr0; "kept" keeps the
// attributes of the last change in force, switching bold or reverse off
// with sgr0 where needed. A blank needs only its background.
class MinimumCost {
 public:
  explicit MinimumCost(const std::string& term) { ok_ = terminfo_capabilities(term, &caps_); }
  bool ok() const { return ok_; }

  struct Cost {
    long self_contained = 0, kept = 0;
  };

  Cost of(const Snapshot& before, const Snapshot& after) {
    Cost cost;
    Pen fresh;
    const int row_saved = cursor_row_, column_saved = cursor_column_;
    cost.self_contained = walk(before, after, &fresh);
    if (fresh.set) cost.self_contained += static_cast<long>(caps_.exit_attributes.size());
    cursor_row_ = row_saved;
    cursor_column_ = column_saved;
    cost.kept = walk(before, after, &kept_pen_);
    return cost;
  }

 private:
  // What the terminal's attributes are known to be; default: its own.
  struct Pen {
    bool set = false;
    int fg = -1, bg = -1;  // curses colours, -1 the terminal's own
    bool bold = false, reverse = false;
  };

  long walk(const Snapshot& before, const Snapshot& after, Pen* pen) {
    long bytes = 0;
    for (int row = 0; row < kScreenRows; ++row) {
      for (int column = 0; column < kScreenColumns; ++column) {
        const int at = row * kScreenColumns + column;
        const Look& want = after[at];
        if (want == before[at]) continue;
        if (!(cursor_row_ == row && cursor_column_ == column)) {
          bytes += static_cast<long>(move_cost(row, column));
        }
        if (!fits(*pen, want)) {
          // A blank takes the foreground of the changed text right after it.
          Look target = want;
          for (int next = at + 1; want.ch == ' ' && next < (row + 1) * kScreenColumns; ++next) {
            if (after[next] == before[next] || after[next].bg != want.bg ||
                after[next].reverse != want.reverse) {
              break;
            }
            if (after[next].ch != ' ') {
              target = after[next];
              break;
            }
          }
          bytes += static_cast<long>(switch_cost(pen, target));
        }
        bytes += 1;
        cursor_row_ = row;
        cursor_column_ = column + 1;
      }
    }
    return bytes;
  }

  bool needs_bold(const Look& look) const {
    if (look.ch == ' ') return false;
    return caps_.colours > 0 ? look.fg >= 0 && terminal_colour(look.fg, caps_.colours).bold
                             : look.bold;
  }

  // The curses colour of a PC colour the emulator shows; -1 for its own.
  int curses(int pc) const { return pc < 0 ? -1 : terminal_colour(pc, caps_.colours).colour; }

  bool fits(const Pen& pen, const Look& want) const {
    if (caps_.colours > 0) {
      if (pen.bg != curses(want.bg)) return false;
      return want.ch == ' ' || (pen.fg == curses(want.fg) && pen.bold == needs_bold(want));
    }
    return pen.reverse == want.reverse && (want.ch == ' ' || pen.bold == needs_bold(want));
  }

  std::size_t switch_cost(Pen* pen, const Look& want) {
    const bool bold = needs_bold(want);
    const bool reverse = caps_.colours == 0 && want.reverse;
    const bool off = (pen->bold && !bold && want.ch != ' ') || (pen->reverse && !reverse);
    std::vector<std::string> pieces;
    if (bold && (off || !pen->bold)) pieces.push_back(caps_.bold);
    if (reverse && (off || !pen->reverse)) pieces.push_back(caps_.reverse);
    if (caps_.colours > 0) {
      const int fg = curses(want.fg), bg = curses(want.bg);
      if (want.ch != ' ' && fg >= 0 && (off || fg != pen->fg)) {
        pieces.push_back(caps_.foreground(fg));
        pen->fg = fg;
      }
      if (bg >= 0 && (off || bg != pen->bg)) pieces.push_back(caps_.background(bg));
      pen->bg = bg;
    }
    if (want.ch != ' ' || off) pen->bold = bold;
    pen->reverse = reverse;
    pen->set = true;
    // sgr0 is no plain SGR on every terminal ("\E(B\E[m", "\E[m\017"): it
    // counts whole, before the joined rest.
    return (off ? caps_.exit_attributes.size() : 0) + (pieces.empty() ? 0 : sgr_length(pieces));
  }

  std::size_t move_cost(int row, int column) const {
    std::size_t best = caps_.goto_cell(row, column).size();
    if (cursor_row_ < 0 || cursor_column_ >= kScreenColumns) return best;
    auto repeat = [](const std::string& one, int n) {
      return one.empty() || one == "\n" ? std::size_t{1000} : one.size() * n;
    };
    auto across = [&](int from, int to) -> std::size_t {
      if (from == to) return 0;
      const int d = std::abs(to - from);
      std::size_t c = repeat(to < from ? caps_.left1 : caps_.right1, d);
      const auto& n = to < from ? caps_.left : caps_.right;
      if (n) c = std::min(c, n(d).size());
      if (caps_.goto_column) c = std::min(c, caps_.goto_column(to).size());
      return c;
    };
    auto vertical = [&](int from, int to) -> std::size_t {
      if (from == to) return 0;
      const int d = std::abs(to - from);
      std::size_t c = repeat(to < from ? caps_.up1 : caps_.down1, d);
      const auto& n = to < from ? caps_.up : caps_.down;
      if (n) c = std::min(c, n(d).size());
      if (caps_.goto_row) c = std::min(c, caps_.goto_row(to).size());
      return c;
    };
    best = std::min(best, vertical(cursor_row_, row) + across(cursor_column_, column));
    if (!caps_.line_start.empty()) {
      best = std::min(best,
                      caps_.line_start.size() + vertical(cursor_row_, row) + across(0, column));
    }
    return best;
  }

  TerminalCapabilities caps_;
  bool ok_ = false;
  int cursor_row_ = -1, cursor_column_ = -1;
  Pen kept_pen_;
};

// The bytes of each 1 Hz step, of each change from VFO A to B, and of the
// clock prompt's opening (F) and closing (Enter, after the same clock typed).
struct ByteFigures {
  std::vector<double> step, selection, prompt_open, prompt_close;
};

struct Measured {
  ByteFigures written;         // what the program wrote
  ByteFigures self_contained;  // the minimums for the same cells
  ByteFigures kept;
};

// Runs `program` (empty: ddsvfo) under `term`: a warm-up step, kSteps 1 Hz
// steps of VFO A, then kSelections times B and A again. With `minimum`, also
// the minimum of each change, from the cells the emulator saw change.
Measured measure_bytes(const std::string& term, const std::string& program,
                       MinimumCost* minimum) {
  Measured measured;
  ScratchDirectory dir;
  put_file(dir.file("SETTINGS.VFO"), bytes_of(default_settings()));
  TerminalSession::Options options;
  options.directory = dir.path();
  options.term = term;
  options.program = program;
  if (program.empty()) options.args = {"--port=sim"};
  TerminalSession session(options);
  session.wait_for_text("VFO A");
  session.settle(300);
  const std::string right = terminal_key(term, "kcuf1");

  // One change; its figures go to `figures` of each kind, unless null.
  auto change = [&](const std::string& keys, std::vector<double> ByteFigures::*figures) {
    const Snapshot before = snapshot(session);
    const long start = session.total_bytes();
    session.send(keys);
    session.settle(30);
    const double bytes = static_cast<double>(session.total_bytes() - start);
    MinimumCost::Cost cost;
    if (minimum) cost = minimum->of(before, snapshot(session));
    if (figures == nullptr) return;
    (measured.written.*figures).push_back(bytes);
    if (minimum) {
      (measured.self_contained.*figures).push_back(static_cast<double>(cost.self_contained));
      (measured.kept.*figures).push_back(static_cast<double>(cost.kept));
    }
  };
  change(right, nullptr);
  for (int i = 0; i < kSteps; ++i) change(right, &ByteFigures::step);
  for (int i = 0; i < kSelections; ++i) {
    change("b", &ByteFigures::selection);
    change("a", nullptr);
  }
  for (int i = 0; i < kPrompts; ++i) {
    change("f", &ByteFigures::prompt_open);
    change("25", nullptr);
    change("\r", &ByteFigures::prompt_close);
  }
  session.send(keys::kEsc);
  session.wait_exit(3000);
  return measured;
}

void put_spread(benchmark::State& state, const std::string& name, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  state.counters[name + "_min"] = v.front();
  state.counters[name + "_med"] = v[v.size() / 2];
  state.counters[name + "_max"] = v.back();
}

void BM_TerminalBytes(benchmark::State& state, const char* term) {
  Measured program, reference;
  for (auto _ : state) {
    MinimumCost minimum(term);
    if (!minimum.ok()) {
      state.SkipWithError("terminal type unknown to terminfo");
      return;
    }
    program = measure_bytes(term, "", &minimum);
    reference = measure_bytes(term, DDSVFO_REFERENCE, nullptr);
  }
  put_spread(state, "step", program.written.step);
  put_spread(state, "step_reference", reference.written.step);
  put_spread(state, "step_minimum", program.self_contained.step);
  put_spread(state, "step_kept", program.kept.step);
  put_spread(state, "ab", program.written.selection);
  put_spread(state, "ab_reference", reference.written.selection);
  put_spread(state, "ab_minimum", program.self_contained.selection);
  put_spread(state, "ab_kept", program.kept.selection);
  put_spread(state, "open", program.written.prompt_open);
  put_spread(state, "open_reference", reference.written.prompt_open);
  put_spread(state, "close", program.written.prompt_close);
  put_spread(state, "close_reference", reference.written.prompt_close);
}

const int kTerminalBenchmarks = [] {
  for (const char* term : kTerminalTypes) {
    benchmark::RegisterBenchmark((std::string("BM_TerminalBytes/") + term).c_str(),
                                 BM_TerminalBytes, term)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

// Keyboard mode: the program blocks on the terminal. Three rounds of a second.
void BM_IdleCpu(benchmark::State& state) {
  Running run(false);
  std::vector<double> shares;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      const long long before = cpu_ns(run.session->pid());
      const auto start = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(1));
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      shares.push_back(static_cast<double>(cpu_ns(run.session->pid()) - before) / 1e9 / seconds);
    }
  }
  put_spread(state, "cpu_share", shares);
}
BENCHMARK(BM_IdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- Keys: the time to the screen, the system calls ---------------------------

// The programs the key figures compare. Each shows " VFO A =    0.000 kHz "
// at (2, 2), adds 1 Hz for each Right key and shows the line again: ddsvfo on
// the simulated port at slowdown 0 (its pass as short as the port allows)
// and at the default slowdown 1000 (each load then spends its delay loops),
// the plain ncurses program, and the raw echo, which only reads the key and
// writes the line (what any program must do).
enum Subject { kDdsvfo, kDdsvfoSlow, kNcurses, kEcho, kSubjects };
const char* const kSubjectNames[kSubjects] = {"ddsvfo", "ddsvfo1000", "ncurses", "echo"};

std::string vfo_a_line(long hertz) {
  char text[32];
  std::snprintf(text, sizeof text, " VFO A = %8.3f kHz ", static_cast<double>(hertz) / 1000.0);
  return text;
}

// Starts `subject` in `dir`, its command after `prefix`; null when it does
// not come to its first screen.
std::unique_ptr<TerminalSession> start_subject(Subject subject, const ScratchDirectory& dir,
                                               std::vector<std::string> prefix = {}) {
  TerminalSession::Options options;
  options.directory = dir.path();
  options.prefix = std::move(prefix);
  switch (subject) {
    case kDdsvfo:
    case kDdsvfoSlow: {
      VfoSettings s = default_settings();
      s.slowdown = subject == kDdsvfo ? 0 : 1000;
      put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
      options.args = {"--port=sim"};
      break;
    }
    case kNcurses: options.program = DDSVFO_REFERENCE; break;
    default: options.program = DDSVFO_RAW_ECHO; break;
  }
  auto session = std::make_unique<TerminalSession>(options);
  if (!session->wait_for_cells(2, 2, vfo_a_line(0))) return nullptr;
  session->settle(200);
  return session;
}

// Presses Right `count` times, from `hertz` on, each key once the screen
// shows the last step: the microseconds from writing each key to the pty
// until the decoded screen shows its step. Empty when one never shows.
std::vector<double> press_right(TerminalSession& session, int count, long hertz = 0) {
  std::vector<double> us;
  for (int i = 1; i <= count; ++i) {
    const std::string want = vfo_a_line(hertz + i);
    const auto start = std::chrono::steady_clock::now();
    session.send(keys::kRight);
    if (!session.wait_for_cells(2, 2, want, 3000)) return {};
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                     .count());
  }
  return us;
}

constexpr int kLatencyRounds = 7;
constexpr int kLatencyKeys = 200;
constexpr int kWarmUpKeys = 10;

// Each round runs the three programs one after the other, so that a load on
// the machine falls on all of them alike.
void BM_KeyToScreen(benchmark::State& state) {
  std::array<std::vector<double>, kSubjects> all, round_medians;
  std::array<double, kSubjects> run_ns{};  // the program's own, over the keys timed
  for (auto _ : state) {
    for (int round = 0; round < kLatencyRounds; ++round) {
      for (int subject = 0; subject < kSubjects; ++subject) {
        ScratchDirectory dir;
        auto session = start_subject(static_cast<Subject>(subject), dir);
        if (!session) {
          state.SkipWithError("a program did not start");
          return;
        }
        press_right(*session, kWarmUpKeys);
        const long long cpu_before = cpu_ns(session->pid());
        const std::vector<double> us = press_right(*session, kLatencyKeys, kWarmUpKeys);
        run_ns[subject] += static_cast<double>(cpu_ns(session->pid()) - cpu_before);
        if (us.size() != kLatencyKeys) {
          state.SkipWithError("a step did not show");
          return;
        }
        session->send(keys::kEsc);
        session->wait_exit(3000);
        round_medians[subject].push_back(median_of(us));
        all[subject].insert(all[subject].end(), us.begin(), us.end());
      }
    }
  }
  for (int subject = 0; subject < kSubjects; ++subject) {
    const std::string name = kSubjectNames[subject];
    const auto [low, high] = std::minmax_element(round_medians[subject].begin(),
                                                 round_medians[subject].end());
    state.counters[name + "_us_med"] = median_of(all[subject]);
    state.counters[name + "_us_round_min"] = *low;
    state.counters[name + "_us_round_max"] = *high;
    state.counters[name + "_cpu_us_per_key"] = run_ns[subject] / 1e3 / static_cast<double>(all[subject].size());
  }
}
BENCHMARK(BM_KeyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

using CallCounts = std::map<std::string, double>;

// The system calls of one run of `subject` under strace -f -c, by name, with
// `keys` Right keys pressed as press_right does; "total" for all. Empty when
// strace cannot run.
CallCounts traced_calls(Subject subject, int keys) {
  ScratchDirectory dir;
  const std::string counts = dir.file("calls.strace");
  auto session =
      start_subject(subject, dir, {"strace", "-f", "-c", "-U", "calls,name", "-o", counts, "--"});
  if (!session) return {};
  if (static_cast<int>(press_right(*session, keys).size()) != keys) return {};
  session->send(keys::kEsc);
  if (session->wait_exit(5000) != 0) return {};
  // "    calls syscall" lines between rulers, then the total.
  CallCounts calls;
  std::ifstream in(counts);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    double n = 0;
    std::string name;
    if (words >> n >> name) calls[name] = n;
  }
  return calls;
}

constexpr int kTracedKeys = 100;
constexpr int kTracedRepeats = 3;

// A run with kTracedKeys keys less a run without: the calls of start-up and
// exit drop out.
void BM_SyscallsPerKey(benchmark::State& state) {
  std::array<std::vector<double>, kSubjects> per_key;
  std::array<CallCounts, kSubjects> by_name;  // of the last repeat
  for (auto _ : state) {
    for (int repeat = 0; repeat < kTracedRepeats; ++repeat) {
      for (int subject = 0; subject < kSubjects; ++subject) {
        if (subject == kDdsvfoSlow) continue;  // the same calls as at slowdown 0
        const CallCounts none = traced_calls(static_cast<Subject>(subject), 0);
        const CallCounts some = traced_calls(static_cast<Subject>(subject), kTracedKeys);
        if (none.empty() || some.empty()) {
          state.SkipWithError("strace did not run (scripts/install-deps test installs it)");
          return;
        }
        by_name[subject].clear();
        for (const auto& [name, n] : some) {
          const auto base = none.find(name);
          const double extra = n - (base == none.end() ? 0 : base->second);
          if (extra != 0) by_name[subject][name] = extra / kTracedKeys;
        }
        per_key[subject].push_back(by_name[subject]["total"]);
      }
    }
  }
  std::string label;
  for (int subject = 0; subject < kSubjects; ++subject) {
    if (subject == kDdsvfoSlow) continue;
    const std::string name = kSubjectNames[subject];
    const auto [low, high] = std::minmax_element(per_key[subject].begin(), per_key[subject].end());
    state.counters[name + "_calls_med"] = median_of(per_key[subject]);
    state.counters[name + "_calls_min"] = *low;
    state.counters[name + "_calls_max"] = *high;
    label += (label.empty() ? "" : "; ") + name + ":";
    for (const auto& [call, n] : by_name[subject]) {
      if (call == "total" || n < 0.05) continue;
      char part[64];
      std::snprintf(part, sizeof part, " %s %.2f", call.c_str(), n);
      label += part;
    }
  }
  state.SetLabel(label);
}
BENCHMARK(BM_SyscallsPerKey)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- The whole pass in the binary --------------------------------------------

// A key's whole pass as the program runs it, from the read of the key to the
// end of the load: the decoding, the clamp, the panel, the paint and its
// write to the terminal, the tuning word and the load's 250 writes (the
// simulator at slowdown 0, traced to /dev/null). The probe preloaded into
// the program (e2e/pass_probe.cc) notes when it reads the terminal and when
// the trace writes the load's lines, just after its last port write; the
// trace's own formatting counts with the pass.
struct ProbeNote {
  char kind;  // 'R' a read of the terminal, 'W' the end of a load
  long long ns;
};

// The notes the probe wrote at the program's exit, in their order.
std::vector<ProbeNote> read_notes(const std::string& path) {
  std::vector<ProbeNote> notes;
  std::ifstream in(path);
  ProbeNote note;
  while (in >> note.kind >> note.ns) notes.push_back(note);
  return notes;
}

long long monotonic_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr int kColdKeys = 40;
constexpr int kColdGapMs = 50;
constexpr int kBurstRounds = 11;
constexpr int kShortBurst = 10, kLongBurst = 410;

// The time from the first read at or after `from` to the last load's end
// before `to`, and how many loads ended between; {0, 0} for no read.
std::pair<double, int> pass_span(const std::vector<ProbeNote>& notes, long long from,
                                 long long to) {
  long long read = -1, end = -1;
  int loads = 0;
  for (const ProbeNote& n : notes) {
    if (n.ns < from || n.ns >= to) continue;
    if (n.kind == 'R' && read < 0) read = n.ns;
    if (n.kind == 'W' && read >= 0) {
      end = n.ns;
      ++loads;
    }
  }
  if (read < 0 || end < 0) return {0, 0};
  return {static_cast<double>(end - read) / 1e3, loads};
}

void BM_WholePass(benchmark::State& state) {
  std::vector<double> cold_us, cold_shown_us, cold_written_us, short_us, long_us;
  for (auto _ : state) {
    ScratchDirectory dir;
    VfoSettings s = default_settings();
    s.slowdown = 0;
    put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
    const std::string notes_file = dir.file("probe.txt");
    TerminalSession::Options options;
    options.directory = dir.path();
    options.prefix = {"env", std::string("LD_PRELOAD=") + DDSVFO_PASS_PROBE,
                      "DDSVFO_PROBE_TRACE=/dev/null", "DDSVFO_PROBE_OUT=" + notes_file};
    options.args = {"--port=sim", "--trace=/dev/null"};
    TerminalSession session(options);
    if (!session.wait_for_cells(2, 2, vfo_a_line(0))) {
      state.SkipWithError("the program did not start");
      return;
    }
    session.settle(200);
    long hertz = 0;
    press_right(session, kWarmUpKeys);
    hertz += kWarmUpKeys;
    // Cold: one key every 50 ms.
    std::vector<long long> cold_starts;
    for (int i = 0; i < kColdKeys; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kColdGapMs));
      cold_starts.push_back(monotonic_ns());
      if (press_right(session, 1, hertz++).empty()) {
        state.SkipWithError("a step did not show");
        return;
      }
    }
    cold_starts.push_back(monotonic_ns());
    // Hot: bursts of keys typed ahead, sent in one write each.
    std::vector<std::pair<long long, long long>> shorts, longs;
    for (int round = 0; round < kBurstRounds; ++round) {
      for (int n : {kShortBurst, kLongBurst}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::string keys;
        for (int i = 0; i < n; ++i) keys += keys::kRight;
        const long long start = monotonic_ns();
        session.send(keys);
        hertz += n;
        if (!session.wait_for_cells(2, 2, vfo_a_line(hertz), 5000)) {
          state.SkipWithError("a burst did not show");
          return;
        }
        session.settle(20);
        (n == kShortBurst ? shorts : longs).push_back({start, monotonic_ns()});
      }
    }
    session.send(keys::kEsc);
    session.wait_exit(3000);

    const std::vector<ProbeNote> notes = read_notes(notes_file);
    for (int i = 0; i < kColdKeys; ++i) {
      const auto [us, loads] = pass_span(notes, cold_starts[i], cold_starts[i + 1]);
      if (loads != 1) continue;
      cold_us.push_back(us);
      // Where it goes: up to the end of the terminal write, and after it.
      long long read = -1, read_done = -1, shown = -1, written = -1;
      for (const ProbeNote& n : notes) {
        if (n.ns < cold_starts[i] || n.ns >= cold_starts[i + 1]) continue;
        if (n.kind == 'R' && read < 0) read = n.ns;
        if (n.kind == 'D' && read >= 0 && read_done < 0) read_done = n.ns;
        if (n.kind == 'S' && read >= 0 && shown < 0) shown = n.ns;
        if (n.kind == 'E' && shown >= 0 && written < 0) written = n.ns;
      }
      if (shown >= 0) cold_shown_us.push_back(static_cast<double>(shown - read) / 1e3);
      if (written >= 0 && read_done >= 0) {
        cold_written_us.push_back(static_cast<double>(written - read_done) / 1e3);
      }
    }
    for (const auto& [from, to] : shorts) {
      const auto [us, loads] = pass_span(notes, from, to);
      if (loads == kShortBurst) short_us.push_back(us);
    }
    for (const auto& [from, to] : longs) {
      const auto [us, loads] = pass_span(notes, from, to);
      if (loads == kLongBurst) long_us.push_back(us);
    }
  }
  // The floor of a cold key: the raw echo, which only reads the key and
  // writes its line, from the return of its read to the end of its write, a
  // key every 50 ms as above (its read is where it waits); and the
  // program's own from the return of its read to the end of its terminal
  // write.
  std::vector<double> echo_us;
  {
    ScratchDirectory dir;
    const std::string notes_file = dir.file("probe.txt");
    auto session = start_subject(kEcho, dir,
                                 {"env", std::string("LD_PRELOAD=") + DDSVFO_PASS_PROBE,
                                  "DDSVFO_PROBE_OUT=" + notes_file});
    if (!session) {
      state.SkipWithError("the raw echo did not start");
      return;
    }
    press_right(*session, kWarmUpKeys);
    for (int i = 0; i < kColdKeys; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kColdGapMs));
      if (press_right(*session, 1, kWarmUpKeys + i).empty()) {
        state.SkipWithError("an echo did not show");
        return;
      }
    }
    session->send(keys::kEsc);
    session->wait_exit(3000);
    const std::vector<ProbeNote> notes = read_notes(notes_file);
    // Each read of a key, then the end of the write after it; the last
    // kColdKeys of them are the cold ones.
    std::vector<double> all;
    long long read = -1;
    for (const ProbeNote& n : notes) {
      if (n.kind == 'D') read = n.ns;
      if (n.kind == 'E' && read >= 0) {
        all.push_back(static_cast<double>(n.ns - read) / 1e3);
        read = -1;
      }
    }
    if (all.size() >= static_cast<std::size_t>(kColdKeys)) {
      echo_us.assign(all.end() - kColdKeys, all.end());
    }
  }
  if (!echo_us.empty()) put_spread(state, "echo_written_us", echo_us);
  if (!cold_written_us.empty()) put_spread(state, "cold_written_us", cold_written_us);

  if (cold_us.empty() || short_us.empty() || long_us.empty()) {
    state.SkipWithError("the probe noted no whole pass (was it preloaded?)");
    return;
  }
  put_spread(state, "cold_us", cold_us);
  put_spread(state, "cold_shown_us", cold_shown_us);
  // Hot: the slope between the bursts, per round and of the medians.
  std::vector<double> slopes;
  for (std::size_t i = 0; i < std::min(short_us.size(), long_us.size()); ++i) {
    slopes.push_back((long_us[i] - short_us[i]) / (kLongBurst - kShortBurst));
  }
  put_spread(state, "hot_us", slopes);
  state.counters["hot_us_med"] =
      (median_of(long_us) - median_of(short_us)) / (kLongBurst - kShortBurst);
  state.counters["cold_samples"] = static_cast<double>(cold_us.size());
}
BENCHMARK(BM_WholePass)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- Idle in external mode, against the bare loop -----------------------------

constexpr int kIdleRounds = 5;
constexpr int kIdleSeconds = 3;

struct IdleShare {
  double cpu = 0;          // share of one core
  double wakeups_per_s = 0;
};

IdleShare idle_share(pid_t pid) {
  const SchedStat before = sched_stat(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const SchedStat after = sched_stat(pid);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {static_cast<double>(after.run_ns - before.run_ns) / 1e9 / seconds,
          static_cast<double>(after.runs - before.runs) / seconds};
}

// The program in external mode with its status from a file, waiting, against
// the bare 1 ms loop over the same file in the same kind of pty, in turns.
void BM_IdleExternalStatusFile(benchmark::State& state) {
  std::vector<double> program_cpu, loop_cpu, program_wakeups, loop_wakeups;
  for (auto _ : state) {
    for (int round = 0; round < kIdleRounds; ++round) {
      ScratchDirectory dir;
      write_text_file(dir.file("pins.txt"), "0xFF\n");  // the pins of VFO D
      VfoSettings s = default_settings();
      s.external_select = true;
      s.selected_vfo = 3;
      put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
      {
        TerminalSession::Options options;
        options.directory = dir.path();
        options.args = {"--port=sim", "--status-file=pins.txt"};
        TerminalSession program(options);
        if (!program.wait_for_text(kTitle)) {
          state.SkipWithError("the program did not start");
          return;
        }
        program.settle(300);
        const IdleShare share = idle_share(program.pid());
        program_cpu.push_back(share.cpu);
        program_wakeups.push_back(share.wakeups_per_s);
      }
      {
        TerminalSession::Options options;
        options.directory = dir.path();
        options.program = DDSVFO_POLL_LOOP;
        options.args = {dir.file("pins.txt")};
        TerminalSession loop(options);
        if (!loop.wait_for_text("polling")) {
          state.SkipWithError("the poll loop did not start");
          return;
        }
        loop.settle(300);
        const IdleShare share = idle_share(loop.pid());
        loop_cpu.push_back(share.cpu);
        loop_wakeups.push_back(share.wakeups_per_s);
      }
    }
  }
  put_spread(state, "program_cpu", program_cpu);
  put_spread(state, "loop_cpu", loop_cpu);
  put_spread(state, "program_wakeups", program_wakeups);
  put_spread(state, "loop_wakeups", loop_wakeups);
}
BENCHMARK(BM_IdleExternalStatusFile)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EscToExit(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    Running run(false);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    run.session->send(keys::kEsc);
    run.session->wait_exit(5000);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  put_spread(state, "esc_ms", ms);
}
BENCHMARK(BM_EscToExit)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ddsvfo::e2e
