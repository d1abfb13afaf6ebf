// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary with --rigctld, driven from outside over loopback: Hamlib's
// own client (rigctl -m 2, NET rigctl) with the acceptance commands measured
// against the real rigctld, and raw sockets for what rigctl cannot send. The
// program runs in a pseudo-terminal on the simulated port; its trace is
// decoded by the chip model, its screen read through the terminal emulator.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "console/screen.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/chip_model.h"
#include "dds/trace_reader.h"
#include "e2e/output_words.h"
#include "e2e/loopback_client.h"
#include "e2e/program_start.h"
#include "e2e/terminal_session.h"
#include "port/port_io.h"
#include "port/recording_port.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"
#include "ui/main_screen.h"

namespace ddsvfo::e2e {
namespace {

constexpr int kLightGrey = 7;

// Tuning words at a 50 MHz clock, f * 2^32 / 50e6 rounded to nearest (by
// hand: 7074000 * 2^32 / 5e7 = 607651973.038).
constexpr std::uint32_t kWord3573000 = 306'918'363;
constexpr std::uint32_t kWord1840000 = 158'054'796;
constexpr std::uint32_t kWord7074000 = 607'651'973;
constexpr std::uint32_t kWord10136000 = 870'675'770;
constexpr std::uint32_t kWord14074000 = 1'208'947'394;

// A 50 MHz clock keeps up to 24,999,999 Hz on every VFO (multiplier 1,
// offset 0), so that the notes' 14,074,000 Hz fits and 99,000,000 Hz does
// not. VFO A at 3,573,000 Hz and B at 1,840,000 Hz, so that every set of the
// acceptance commands is a change.
VfoSettings network_settings() {
  VfoSettings s = default_settings();
  s.dds_clock = Extended(50'000'000);
  s.slowdown = 0;
  s.frequency[0] = 3'573'000;
  s.frequency[1] = 1'840'000;
  return s;
}

class NetworkControl : public testing::Test {
 protected:
  // Starts the program on the simulated port with --rigctld on a free port
  // of 127.0.0.1 (or ::1) and waits for its line on the main screen (or for
  // `wait_text`). Another program may take the chosen port before the
  // program binds it: then a new port is chosen.
  void start(std::vector<std::string> extra = {}, bool v6 = false,
             const char* wait_text = nullptr) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      port_ = free_loopback_port(v6);
      ASSERT_NE(port_, 0);
      address_ = v6 ? "[::1]:" + std::to_string(port_) : "127.0.0.1:" + std::to_string(port_);
      TerminalSession::Options options;
      options.directory = dir_.path();
      options.args = {"--port=sim", "--rigctld=" + address_};
      options.args.insert(options.args.end(), extra.begin(), extra.end());
      options.prefix = prefix_;
      session_ = std::make_unique<TerminalSession>(options);
      if (session_->wait_for_text(wait_text ? wait_text : status(0).c_str(), 8000)) {
        session_->settle(100);
        return;
      }
      if (session_->wait_exit(100) != 2) break;  // not a lost race for the port
    }
    FAIL() << "the program did not come up listening:\n" << session_->screen_text();
  }

  void start_with(const VfoSettings& s, std::vector<std::string> extra = {}) {
    put_file(dir_.file("SETTINGS.VFO"), bytes_of(s));
    start(std::move(extra));
  }

  std::string status(int clients) const {
    return "rigctld on " + address_ + ", " + std::to_string(clients) +
           (clients == 1 ? " client" : " clients");
  }

  // Keeps the program's terminal output flowing while a client waits.
  Between pump() {
    return [this] { session_->pump(0); };
  }

  std::unique_ptr<LoopbackClient> connect(bool v6 = false) {
    auto client = std::make_unique<LoopbackClient>(port_, v6);
    EXPECT_TRUE(client->connected());
    return client;
  }

  // Sends `line` and expects exactly `reply` back.
  void expect_reply(LoopbackClient& client, const std::string& line, const std::string& reply) {
    EXPECT_EQ(client.exchange(line, reply.size(), pump()), reply) << "after " << line;
  }

  ChildRun rigctl(std::vector<std::string> args) {
    ChildRun run = run_child(rigctl_command(address_, args), 30000, pump());
    EXPECT_NE(run.status, -1) << "rigctl did not start; scripts/install-deps installs it";
    EXPECT_NE(run.status, 127) << "rigctl not found; scripts/install-deps installs it";
    return run;
  }

  // Esc, and the program's exit status.
  int end_program() {
    session_->send("\x1b");
    return session_->wait_exit(8000);
  }

  ScratchDirectory dir_;
  std::unique_ptr<TerminalSession> session_;
  int port_ = 0;
  std::string address_;
  std::vector<std::string> prefix_;  // command words before the program's
};

// The acceptance commands, one program for all of them, so that the state
// also outlives each rigctl's connection; then the chip's output words from
// the trace, one per change and none for a read.
TEST_F(NetworkControl, RigctlGivesTheExpectedOutputOfEveryAcceptanceCommand) {
  start_with(network_settings(), {"--trace=" + dir_.file("trace.txt")});

  const std::vector<std::string> line = {"F", "7074000", "f", "V", "VFOB", "F", "10136000", "f",
                                         "V", "VFOA", "v", "f", "m", "s", "t"};
  std::vector<std::string> uncached = {"set_cache", "0"};
  uncached.insert(uncached.end(), line.begin(), line.end());
  for (const auto& args : {line, uncached}) {
    SCOPED_TRACE(args.front());
    const ChildRun run = rigctl(args);
    EXPECT_EQ(run.out, "7074000\n10136000\nVFOA\n7074000\nUSB\n2400\n0\nVFOA\n0\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }

  EXPECT_EQ(rigctl({"V", "VFOB", "F", "10136000", "V", "VFOA", "F", "14074000"}).out, "");
  const ChildRun across = rigctl({"set_cache", "0", "f", "V", "VFOB", "f", "V", "VFOA"});
  EXPECT_EQ(across.out, "14074000\n10136000\n");
  EXPECT_EQ(across.err, "");

  const ChildRun modes =
      rigctl({"set_cache", "0", "M", "LSB", "1800", "m", "M", "USB", "-1", "m", "M", "USB", "2400",
              "m"});
  EXPECT_EQ(modes.out, "LSB\n1800\nUSB\n1800\nUSB\n2400\n");
  EXPECT_EQ(modes.err, "");

  const struct {
    std::vector<std::string> args;
    const char* message;
  } kErrors[] = {
      {{"T", "1"}, "Feature not available"},
      {{"F", "99000000"}, "Argument out of domain of func"},
      {{"V", "VFOD"}, "Invalid parameter"},
  };
  for (const auto& e : kErrors) {
    SCOPED_TRACE(e.message);
    const ChildRun run = rigctl(e.args);
    EXPECT_EQ(last_line(run.out), e.message);
    EXPECT_EQ(run.status, 0);
  }

  const ChildRun power = rigctl({"get_powerstat", "chk_vfo"});
  EXPECT_EQ(power.out, "1\n0\n");
  EXPECT_EQ(power.err, "");

  session_->settle(100);
  EXPECT_EQ(session_->row_text(2).substr(1, 22), " VFO A = 14074.000 kHz");
  EXPECT_EQ(session_->row_text(3).substr(1, 22), " VFO B = 10136.000 kHz");
  ASSERT_EQ(end_program(), 0);

  // Each accepted set that changed something loaded the DDS once: a change
  // of frequency or VFO with a new word, each of the three mode changes with
  // the same one. rigctl's connects, reads and refused sets wrote nothing.
  const std::vector<std::uint32_t> expected = {
      kWord3573000,                                             // the first pass
      kWord7074000,  kWord1840000,  kWord10136000, kWord7074000,  // the test line
      kWord10136000, kWord7074000,                              // again: V VFOB, V VFOA
      kWord10136000, kWord7074000,  kWord14074000,              // V VFOB, V VFOA, F 14074000
      kWord10136000, kWord14074000,                             // V VFOB, V VFOA
      kWord14074000, kWord14074000, kWord14074000,              // M LSB 1800, M USB -1, M USB 2400
  };
  EXPECT_EQ(output_words(read_text_file(dir_.file("trace.txt"))), expected);

  VfoSettings saved = network_settings();
  saved.frequency[0] = 14'074'000;
  saved.frequency[1] = 10'136'000;
  EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), bytes_of(saved));
}

TEST_F(NetworkControl, RawClientGetsTheBytesOfEachReply) {
  start_with(network_settings());
  auto client = connect();
  const struct {
    const char* line;
    const char* reply;
  } kCases[] = {
      {"\\chk_vfo\n", "0\n"},
      {"\\get_lock_mode\n", "0\nRPRT 0\n"},
      {"+f\n", "get_freq:\nFrequency: 3573000\nRPRT 0\n"},
      {"+F 7074000\n", "set_freq: 7074000\nRPRT 0\n"},
      {";f\n", "get_freq:;Frequency: 7074000;RPRT 0\n"},
      {"+m\n", "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {"+M LSB 1800\n", "set_mode: LSB 1800\nRPRT 0\n"},
      {"+V VFOB\n", "set_vfo: VFOB\nRPRT 0\n"},
      {"+v\n", "get_vfo:\nVFO: VFOB\nRPRT 0\n"},
      {"+s\n", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
      {"+\\get_powerstat\n", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
      // Several commands on one line, as rigctld reads them; with '+' before
      // the line only its first command is extended.
      {"fmv\n", "1840000\nUSB\n2400\nVFOB\n"},
      {"+fmv\n", "get_freq:\nFrequency: 1840000\nRPRT 0\nUSB\n2400\nVFOB\n"},
      {"+f +m +v\n",
       "get_freq:\nFrequency: 1840000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
       "get_vfo:\nVFO: VFOB\nRPRT 0\n"},
      // A set and the read after it on one line: the read sees the set.
      {"F 10136000 f V VFOA f\n", "RPRT 0\n10136000\nRPRT 0\n7074000\n"},
      {"\\foo\n", "RPRT -4\n"},
      {"F 25000000\n", "RPRT -17\n"},  // above the clamp's 24,999,999 Hz
      {"F seven\n", "RPRT -1\n"},
      {"V VFOE\n", "RPRT -1\n"},
  };
  for (const auto& c : kCases) expect_reply(*client, c.line, c.reply);

  expect_reply(*client, "q\n", "RPRT 0\n");
  EXPECT_EQ(client->receive_until_closed(5000, pump()), "");
  EXPECT_TRUE(client->closed());
  session_->settle(100);
  EXPECT_EQ(session_->row_text(2).substr(1, 22), " VFO A = 7074.000 kHz ");
  EXPECT_EQ(session_->row_text(3).substr(1, 22), " VFO B = 10136.000 kHz");
}

// The main screen as a fresh drawing of `s` shows it, drawn by the panel's
// own code on the in-memory console: the model the program's screen must
// match after any sequence of changes. Rows 21 and 23 are the port's and the
// network's lines as given. `s` takes the frequencies as the model's clamp
// leaves them, as the program's does.
Screen model_screen(VfoSettings& s, const std::string& port_line,
                    const std::string& network_line) {
  MemoryConsole console;
  RecordingPort port;
  port.description = port_line;
  PortIo io(&port);
  Station station;
  station.settings = s;
  station.update_derived_values();
  station.clamp_frequencies();
  s = station.settings;  // the frequencies as the clamp leaves them
  Console front(&console);
  MainScreen main_screen(front, station, io);
  front.set_background(kBlue);
  front.set_foreground(kWhite);
  front.clear();
  main_screen.draw_static();
  main_screen.draw_values();
  main_screen.draw_network_line(network_line);
  return front.screen();
}

// The cells where the terminal differs from the model, as text for a
// failure message; "" when it shows the model (a blank's foreground is not
// seen, so it is not compared).
std::string differences(const TerminalSession& session, const Screen& model) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    const std::string shown = session.row_text(row);
    bool differs = false;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = model.cell(column, row);
      differs |= shown[column - 1] != cell.ch || session.background(column, row) != cell.bg ||
                 (cell.ch != ' ' && session.foreground(column, row) != cell.fg);
    }
    if (differs) {
      text += "row " + std::to_string(row) + ": \"" + shown + "\"\n  model \"" +
              model.row_text(row) + "\"\n";
    }
  }
  return text;
}

// Values of every width, from keys, prompts and network sets in turn, and
// after each the whole screen (text and colours) against a fresh drawing of
// the state it should show. A set from the network draws over the panel as
// a key does, with no clear before it: a shorter value must leave nothing
// of a longer one ("7078.000 kHz z" after 145900.000 kHz).
TEST_F(NetworkControl, TheScreenIsAFreshDrawingAfterEveryChangeFromAnySource) {
  VfoSettings s = network_settings();
  s.dds_clock = Extended(500'000'000);  // keeps 249,999,999 Hz: six digits of kHz
  s.frequency[0] = 0;
  start_with(s);
  const std::string port_line = session_->row_text(21).substr(2);
  auto client = connect();
  expect_reply(*client, "f\n", "0\n");
  std::string network_line = status(1);

  struct Step {
    const char* what;
    std::string network;  // a line for the client, answered RPRT 0
    std::string keys;     // or keys for the terminal
    void (*change)(VfoSettings&);
  };
  const Step kSteps[] = {
      {"F 145900000", "F 145900000", "", [](VfoSettings& v) { v.frequency[0] = 145'900'000; }},
      {"F 7078000", "F 7078000", "", [](VfoSettings& v) { v.frequency[0] = 7'078'000; }},
      {"F 1", "F 1", "", [](VfoSettings& v) { v.frequency[0] = 1; }},
      {"F 249999999", "F 249999999", "", [](VfoSettings& v) { v.frequency[0] = 249'999'999; }},
      {"F 12345", "F 12345", "", [](VfoSettings& v) { v.frequency[0] = 12'345; }},
      {"V VFOC", "V VFOC", "", [](VfoSettings& v) { v.selected_vfo = 2; }},
      {"F 145900000 on C", "F 145900000", "", [](VfoSettings& v) { v.frequency[2] = 145'900'000; }},
      {"F 99000 on C", "F 99000", "", [](VfoSettings& v) { v.frequency[2] = 99'000; }},
      {"PgDn", "", keys::kPageDown, [](VfoSettings& v) { v.frequency[2] = 89'000; }},
      {"F 100000000", "F 100000000", "", [](VfoSettings& v) { v.frequency[2] = 100'000'000; }},
      {"PgDn from six digits", "", keys::kPageDown,
       [](VfoSettings& v) { v.frequency[2] = 99'990'000; }},
      {"F 9999", "F 9999", "", [](VfoSettings& v) { v.frequency[2] = 9'999; }},
      {"Right to five digits", "", keys::kRight, [](VfoSettings& v) { v.frequency[2] = 10'000; }},
      {"End to four", "", keys::kEnd, [](VfoSettings& v) { v.frequency[2] = 9'000; }},
      {"typed 145900", "", "145900\r", [](VfoSettings& v) { v.frequency[2] = 145'900'000; }},
      {"End from six digits", "", keys::kEnd, [](VfoSettings& v) { v.frequency[2] = 145'899'000; }},
      {"typed 0.001", "", "0.001\r", [](VfoSettings& v) { v.frequency[2] = 1; }},
      {"Up to B", "", keys::kUp, [](VfoSettings& v) { v.selected_vfo = 1; }},
      // Before the offset: with it the output, -750 MHz, is one the DDS
      // cannot make, and the set is refused.
      {"F 249999999 on B", "F 249999999", "", [](VfoSettings& v) { v.frequency[1] = 249'999'999; }},
      {"offset -1000000 kHz", "", std::string(keys::kF6) + "-1000000\r",
       [](VfoSettings& v) { v.offset[1] = Extended(-1'000'000'000); }},
      {"offset 0.5 kHz", "", std::string(keys::kF6) + "0.5\r",
       [](VfoSettings& v) { v.offset[1] = Extended(500); }},
      {"multiplier 100", "", std::string(keys::kF2) + "100\r",
       [](VfoSettings& v) { v.multiplier[1] = Extended(100); }},
      {"multiplier 0.01", "", std::string(keys::kF2) + "0.01\r",
       [](VfoSettings& v) { v.multiplier[1] = Extended::decimal("0.01"); }},
      {"clock 1 MHz (the clamp takes every VFO down)", "", "F1\r",
       [](VfoSettings& v) { v.dds_clock = Extended(1'000'000); }},
      {"clock 500 MHz", "", "F500\r", [](VfoSettings& v) { v.dds_clock = Extended(500'000'000); }},
      {"F 145900000 on B", "F 145900000", "", [](VfoSettings& v) { v.frequency[1] = 145'900'000; }},
      {"F 7078000 on B", "F 7078000", "", [](VfoSettings& v) { v.frequency[1] = 7'078'000; }},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.change(s);
    if (!step.network.empty()) {
      expect_reply(*client, step.network + "\n", "RPRT 0\n");
    } else {
      session_->send(step.keys);
    }
    // The program's clamp follows a new clock; the model's does the same.
    const Screen model = model_screen(s, port_line, network_line);
    std::string seen = "(not looked at)";
    for (int i = 0; i < 300 && !seen.empty(); ++i) {
      session_->pump(10);
      seen = differences(*session_, model);
    }
    ASSERT_EQ(seen, "");
  }
  EXPECT_EQ(end_program(), 0);
}

// A terminal that takes nothing (a stopped ssh, a window held by flow
// control) holds back the screen, not the clients: thousands of sets, each
// a change the screen should show, and a read after each, all answered with
// nothing read from the terminal, far more than the terminal's buffer and
// the program's hold. VFO B's change comes between two such floods, so that
// what the program drops of it only a whole new drawing brings back. Once
// the terminal reads again, the screen ends as a fresh drawing of the last
// state. As another user (nobody, when the tests run as root) the program
// cannot open the terminal again for writes of its own, and writes through
// the shell's description, made not to wait for each write.
class StoppedTerminal : public NetworkControl, public testing::WithParamInterface<bool> {};

TEST_P(StoppedTerminal, ClientsAreServedWhileTheTerminalTakesNothing) {
  if (GetParam()) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    if (program_emulated()) {
      GTEST_SKIP() << "the emulator opens the program again as nobody, who may not reach the "
                      "build folder";
    }
    prefix_ = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    ::chmod(dir_.path().c_str(), 0777);
  }
  VfoSettings s = network_settings();
  put_file(dir_.file("SETTINGS.VFO"), bytes_of(s));
  ::chmod(dir_.file("SETTINGS.VFO").c_str(), 0666);  // the other user's save replaces it
  start();
  const std::string port_line = session_->row_text(21).substr(2);
  auto client = connect();
  const long before = session_->total_bytes();
  const auto answered = [&](const std::string& line, const std::string& reply) {
    return client->send(line) && client->receive(reply.size(), 3000) == reply;
  };
  constexpr int kSets = 4000;
  for (int i = 1; i <= 2 * kSets; ++i) {
    const std::string hz = std::to_string(7'000'000 + i);
    ASSERT_TRUE(answered("F " + hz + "\n", "RPRT 0\n")) << "set " << i;
    ASSERT_TRUE(answered("f\n", hz + "\n")) << "read " << i;
    if (i == kSets) {
      ASSERT_TRUE(answered("V VFOB\n", "RPRT 0\n"));
      ASSERT_TRUE(answered("F 1234567\n", "RPRT 0\n"));
      ASSERT_TRUE(answered("V VFOA\n", "RPRT 0\n"));
    }
  }
  EXPECT_EQ(session_->total_bytes(), before);  // not a byte read meanwhile

  s.frequency[0] = 7'000'000 + 2 * kSets;
  s.frequency[1] = 1'234'567;
  const Screen model = model_screen(s, port_line, status(1));
  std::string seen = "(not looked at)";
  for (int i = 0; i < 500 && !seen.empty(); ++i) {
    session_->pump(10);
    seen = differences(*session_, model);
  }
  EXPECT_EQ(seen, "");
  expect_reply(*client, "f\n", std::to_string(7'000'000 + 2 * kSets) + "\n");
  EXPECT_EQ(end_program(), 0);
}

INSTANTIATE_TEST_SUITE_P(OwnOrSharedDescription, StoppedTerminal, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "AsAnotherUser" : "AsTheTerminalsOwner");
                         });

// A x4 chain set up with the offset the wrong way round, at 25 MHz: no
// frequency of VFO A gives an output under the ceiling. The chip is put to
// sleep instead of being sent a word that would wrap, row 17 says so in
// white on red, a network set to such a frequency is refused, and the offset
// set back to 0 wakes the chip with the word of the frequency it leaves.
// An offset that leaves another VFO no frequency is named on row 17 until
// it is put right. Row 17 follows the steps, the network's sets and the VFO
// keys.
TEST_F(NetworkControl, AnOutputTheChipCannotMakeStopsItUntilOneItCan) {
  VfoSettings s = default_settings();
  s.slowdown = 0;
  s.frequency[0] = 7'074'000;
  start_with(s, {"--trace=" + dir_.file("trace.txt")});
  auto client = connect();
  const auto row17 = [this] { return session_->row_text(17).substr(2); };
  const auto expect_row17 = [&](const std::string& text) {
    const std::string whole_row = text + std::string(78 - text.size(), ' ');
    EXPECT_TRUE(session_->wait_for_cells(3, 17, whole_row)) << session_->screen_text();
    EXPECT_EQ(row17(), whole_row);
  };
  expect_row17("DDS output 7.074000 MHz");
  EXPECT_EQ(session_->foreground(3, 17), kLightGrey);
  EXPECT_EQ(session_->background(3, 17), kBlue);

  session_->send(keys::kF1);
  ASSERT_TRUE(session_->wait_for_text("Enter new multiplier for VFO A: "));
  session_->send("4\r");
  // 7,074,000 x 4 is above the ceiling: the clamp brings A to 3,124,999 Hz.
  expect_row17("DDS output 12.499996 MHz");

  session_->send(keys::kF5);
  ASSERT_TRUE(session_->wait_for_text("Enter new offset for VFO A [kHz]: "));
  session_->send("9000\r");
  // The clamp's bound, -5,875,000 Hz, gives exactly half the clock.
  const std::string half = "DDS output 12.500000 MHz is above 12.499999 MHz: DDS stopped";
  expect_row17(half);
  EXPECT_EQ(session_->row_text(2).substr(1, 22), " VFO A = -5875.000 kHz");
  for (int column = 3; column < 3 + static_cast<int>(half.size()); ++column) {
    ASSERT_EQ(session_->foreground(column, 17), kWhite) << column;
    ASSERT_EQ(session_->background(column, 17), kRed) << column;
  }
  EXPECT_EQ(session_->background(3 + static_cast<int>(half.size()), 17), kBlue);

  session_->send(keys::kLeft);  // the clamp sets the frequency to 0: 36 MHz
  expect_row17("DDS output 36.000000 MHz is above 12.499999 MHz: DDS stopped");
  expect_reply(*client, "F 7074000\n", "RPRT -17\n");
  expect_reply(*client, "f\n", "0\n");

  session_->send(keys::kF5);
  ASSERT_TRUE(session_->wait_for_text("Enter new offset for VFO A [kHz]: "));
  session_->send("0\r");
  expect_row17("DDS output 0.000000 MHz");
  session_->send(keys::kHome);  // 1000 Hz x 4: word 687,195 makes 4000.0014 Hz
  expect_row17("DDS output 0.004000 MHz");
  expect_reply(*client, "F 1000000\n", "RPRT 0\n");
  expect_row17("DDS output 4.000000 MHz");
  // An offset that leaves VFO B no frequency: kept, and named on row 17
  // until it is put right.
  session_->send(keys::kF6);
  ASSERT_TRUE(session_->wait_for_text("Enter new offset for VFO B [kHz]: "));
  session_->send("13000\r");
  expect_row17("DDS output 4.000000 MHz  VFO B: offset x multiplier above 12.499999 MHz");
  EXPECT_EQ(session_->row_text(8).substr(29, 24), "[F6] Offset B = 13000.00");
  EXPECT_EQ(session_->background(28, 17), kRed);
  session_->send(keys::kF6);
  ASSERT_TRUE(session_->wait_for_text("Enter new offset for VFO B [kHz]: "));
  session_->send("0\r");
  expect_row17("DDS output 4.000000 MHz");
  // Meanwhile the clamp took B's frequency below 0, and then to 0.
  session_->send("b");
  expect_row17("DDS output 0.000000 MHz");
  EXPECT_EQ(session_->row_text(3).substr(1, 22), " VFO B =    0.000 kHz ");
  session_->send("c");
  expect_row17("DDS output 0.136500 MHz");
  ASSERT_EQ(end_program(), 0);

  std::vector<std::uint8_t> bytes;
  int bad_line = 0;
  ASSERT_TRUE(parse_trace(read_text_file(dir_.file("trace.txt")), &bytes, &bad_line))
      << "line " << bad_line;
  ChipModel chip;
  // No register ever holds a word at or above half the clock.
  int taken = 0;
  for (const std::uint8_t byte : bytes) {
    chip.feed(byte, 0xFF);
    if (chip.words_taken() == taken) continue;
    taken = chip.words_taken();
    ASSERT_LT(chip.freq(0), 0x80000000u) << "word " << taken;
    ASSERT_LT(chip.freq(1), 0x80000000u) << "word " << taken;
  }
  EXPECT_EQ(chip.dropped_frames(), 0);
  const std::vector<std::uint16_t> kStartUp = {0xF800, 0xB000, 0xC000, 0x1800, 0x0800, 0x1900,
                                               0x0904, 0x1A00, 0x0A08, 0x1B00, 0x0B0C};
  const auto load = [](std::uint32_t word, int reg) {
    const std::uint16_t base = reg == 1 ? 0x3400 : 0x3000;
    return std::vector<std::uint16_t>{
        static_cast<std::uint16_t>(base | (word & 0xFF)),
        static_cast<std::uint16_t>((base - 0x0F00) | ((word >> 8) & 0xFF)),
        static_cast<std::uint16_t>((base + 0x0200) | ((word >> 16) & 0xFF)),
        static_cast<std::uint16_t>((base - 0x0D00) | ((word >> 24) & 0xFF)),
        static_cast<std::uint16_t>(reg == 1 ? 0x5800 : 0x5000)};
  };
  std::vector<std::uint16_t> expected = kStartUp;
  for (const auto& words : {load(1'215'303'946, 1),  // 7,074,000 Hz
                            load(2'147'482'961, 0),  // 12,499,996 Hz
                            std::vector<std::uint16_t>{0xE000},  // after the offset prompt
                            std::vector<std::uint16_t>{0xE000},  // Left
                            std::vector<std::uint16_t>{0xC000},  // offset 0: awake, then
                            load(0, 1),                          // the load
                            load(687'195, 0),                    // Home
                            load(687'194'767, 1),                // F 1000000 (x 4)
                            load(687'194'767, 0),                // offset B 13000 kHz
                            load(687'194'767, 1),                // offset B 0
                            load(0, 0),                          // VFO B, now at 0 Hz
                            load(23'450'521, 1)}) {              // VFO C at 136,500 Hz
    expected.insert(expected.end(), words.begin(), words.end());
  }
  EXPECT_EQ(chip.words(), expected);
  // Asleep from 0xF800 to 0xC000 at the start, and from the first 0xE000
  // to the 0xC000 that wakes it.
  const auto& steps = chip.history();
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].sleep, i < 2 || (i >= 21 && i < 23)) << "word " << i;
  }
  EXPECT_FALSE(chip.sleep());
  EXPECT_EQ(chip.output_word(), 23'450'521u);
}

// Split with CAT PTT: T 1 loads the transmit VFO's word once, T 0 the
// receive VFO's, and the screen marks the VFO on the air. However the
// program or the client ends while keyed (Esc, SIGTERM, a lost client), the
// DDS goes back to the receive VFO first. Split is not saved.
TEST_F(NetworkControl, PttSwitchesTheDdsToTheTransmitVfoAndEveryEndUnkeys) {
  enum class End { kEsc, kSigterm, kLostClient };
  for (const End end : {End::kEsc, End::kSigterm, End::kLostClient}) {
    SCOPED_TRACE(static_cast<int>(end));
    const std::string trace = dir_.file("trace.txt");
    std::remove(trace.c_str());
    start_with(network_settings(), {"--trace=" + trace});
    auto client = connect();
    expect_reply(*client, "T 1\n", "RPRT -11\n");  // no split: no transmitter to key
    expect_reply(*client, "S 1 VFOB\n", "RPRT 0\n");
    expect_reply(*client, "s\n", "1\nVFOB\n");
    expect_reply(*client, "T 1\n", "RPRT 0\n");
    expect_reply(*client, "t\n", "1\n");
    ASSERT_TRUE(session_->wait_for_text(" VFO B = 1840.000 kHz TX"));
    EXPECT_EQ(session_->foreground(24, 3), kLightRed);
    expect_reply(*client, "T 0\n", "RPRT 0\n");
    ASSERT_TRUE(session_->wait_for_cells(2, 3, " VFO B = 1840.000 kHz    "));
    expect_reply(*client, "I 7074000\n", "RPRT 0\n");
    expect_reply(*client, "i f\n", "7074000\n3573000\n");
    expect_reply(*client, "T 1\n", "RPRT 0\n");
    ASSERT_TRUE(session_->wait_for_text(" VFO B = 7074.000 kHz TX"));

    int exit_status = 0;
    switch (end) {
      case End::kEsc:
        exit_status = end_program();
        break;
      case End::kSigterm:
        session_->kill(SIGTERM);
        exit_status = session_->wait_exit(8000);
        break;
      case End::kLostClient:
        client.reset();
        EXPECT_TRUE(session_->wait_for_cells(2, 3, " VFO B = 7074.000 kHz    "));
        EXPECT_TRUE(session_->wait_for_text(status(0)));
        exit_status = end_program();
        break;
    }
    EXPECT_EQ(exit_status, end == End::kSigterm ? 128 + SIGTERM : 0);
    const std::vector<std::uint32_t> expected = {
        kWord3573000,                 // the first pass
        kWord3573000,                 // S 1 VFOB: its pass, still receiving on A
        kWord1840000,                 // T 1: VFO B on the air
        kWord3573000,                 // T 0
        kWord3573000,                 // I 7074000: its pass, receiving
        kWord7074000,                 // T 1
        kWord3573000,                 // the end: back to receive
    };
    EXPECT_EQ(output_words(read_text_file(trace)), expected);
    VfoSettings saved = network_settings();
    saved.frequency[1] = 7'074'000;
    EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), bytes_of(saved));
  }
}

// A help page open while keyed: T 0 is still taken and the DDS goes back to
// the receive VFO at once; the main screen, drawn again when the page
// closes, no longer marks a VFO.
TEST_F(NetworkControl, AModalScreenStillTakesTheUnkey) {
  start_with(network_settings(), {"--trace=" + dir_.file("trace.txt")});
  auto client = connect();
  expect_reply(*client, "S 1 VFOB\nT 1\n", "RPRT 0\nRPRT 0\n");
  ASSERT_TRUE(session_->wait_for_text(" VFO B = 1840.000 kHz TX"));
  session_->send(keys::kF10);
  ASSERT_TRUE(session_->wait_for_text("PRINTER PORT"));
  expect_reply(*client, "T 1\n", "RPRT -9\n");
  expect_reply(*client, "T 0\nt\n", "RPRT 0\n0\n");
  for (int page = 0; page < 3; ++page) {
    session_->send("x");
    session_->pump(50);
  }
  ASSERT_TRUE(session_->wait_for_cells(2, 3, " VFO B = 1840.000 kHz    "));
  ASSERT_EQ(end_program(), 0);
  const std::vector<std::uint32_t> expected = {
      kWord3573000,  // the first pass
      kWord3573000,  // S 1 VFOB
      kWord1840000,  // T 1
      kWord3573000,  // T 0 under the help page, before it closes
      kWord3573000,  // the pass after the help page
  };
  EXPECT_EQ(output_words(read_text_file(dir_.file("trace.txt"))), expected);
}

// Debian's interpreter, the one python3-hamlib installs its module for.
constexpr char kDebianPython[] = "/usr/bin/python3";

// Hamlib's library through its Python binding (the path of WSJT-X, fldigi
// and most loggers) against the real binary: the opening sequence, the
// frequency and VFO, split on with the transmit VFO's frequency, PTT on and
// off, close. Each line printed is one call and its result.
constexpr char kHamlibScript[] = R"(
import sys
import Hamlib
Hamlib.rig_set_debug(Hamlib.RIG_DEBUG_NONE)
rig = Hamlib.Rig(Hamlib.RIG_MODEL_NETRIGCTL)
rig.set_conf("rig_pathname", sys.argv[1])
rig.open()
print("open", rig.error_status)
print("freq", int(rig.get_freq()))
rig.set_freq(Hamlib.RIG_VFO_CURR, 7074000)
print("set_freq", rig.error_status, int(rig.get_freq()))
print("vfo", Hamlib.rig_strvfo(rig.get_vfo()))
rig.set_split_vfo(Hamlib.RIG_SPLIT_ON, Hamlib.RIG_VFO_B)
print("split on", rig.error_status)
rig.set_split_freq(Hamlib.RIG_VFO_CURR, 10136000)
print("split freq", rig.error_status, int(rig.get_split_freq(Hamlib.RIG_VFO_CURR)))
rig.set_ptt(Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_ON)
print("ptt on", rig.error_status, rig.get_ptt(Hamlib.RIG_VFO_CURR))
rig.set_ptt(Hamlib.RIG_VFO_CURR, Hamlib.RIG_PTT_OFF)
print("ptt off", rig.error_status, rig.get_ptt(Hamlib.RIG_VFO_CURR))
print("info", rig.get_info().strip())  # the library keeps the line end
rig.close()
print("closed", rig.error_status)
)";

TEST_F(NetworkControl, HamlibsPythonBindingSetsSplitAndKeysPtt) {
  start_with(network_settings(), {"--trace=" + dir_.file("trace.txt")});
  const ChildRun run = run_child({kDebianPython, "-c", kHamlibScript, address_}, 30000, pump());
  ASSERT_NE(run.status, 127) << "python3 not found; scripts/install-deps installs python3-hamlib";
  ASSERT_EQ(run.err.find("No module named"), std::string::npos)
      << run.err << "scripts/install-deps installs python3-hamlib";
  EXPECT_EQ(run.out,
            "open 0\nfreq 3573000\nset_freq 0 7074000\nvfo VFOA\nsplit on 0\n"
            "split freq 0 10136000\nptt on 0 1\nptt off 0 0\ninfo ddsvfo " DDSVFO_VERSION_TEXT
            "\nclosed 0\n");
  EXPECT_EQ(run.status, 0) << run.err;
  session_->settle(100);
  EXPECT_EQ(session_->row_text(3).substr(1, 26), " VFO B = 10136.000 kHz    ");
  ASSERT_EQ(end_program(), 0);

  // The DDS followed: the transmit VFO's word at T 1, the receive VFO's at T 0.
  const std::vector<std::uint32_t> expected = {
      kWord3573000,   // the first pass
      kWord7074000,   // F 7074000
      kWord7074000,   // S 1 VFOB: its pass, still receiving on A
      kWord7074000,   // I 10136000: its pass
      kWord10136000,  // T 1
      kWord7074000,   // T 0
  };
  EXPECT_EQ(output_words(read_text_file(dir_.file("trace.txt"))), expected);
}

// n is the step of the last tuning key, 1 Hz before any; _ names the
// program and its version.
TEST_F(NetworkControl, TheTuningStepIsTheLastKeysStep) {
  start_with(network_settings());
  auto client = connect();
  expect_reply(*client, "n\n", "1\n");
  expect_reply(*client, "_\n", "ddsvfo " DDSVFO_VERSION_TEXT "\n");
  const struct {
    const char* key;
    const char* shows;
    const char* step;
  } kKeys[] = {
      {keys::kPageUp, " VFO A = 3583.000 kHz", "10000\n"},
      {keys::kShiftLeft, " VFO A = 3582.990 kHz", "10\n"},
      {keys::kDelete, " VFO A = 3582.890 kHz", "100\n"},
  };
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.shows);
    session_->send(k.key);
    ASSERT_TRUE(session_->wait_for_text(k.shows));
    expect_reply(*client, "n\n", k.step);
  }
  expect_reply(*client, "+n\n", "get_ts:\nTuning Step: 100\nRPRT 0\n");
}

// The screens that hold the operator's attention refuse every set with
// RPRT -9 and answer reads from the state as it is; once they are closed,
// sets are taken again.
TEST_F(NetworkControl, ModalScreensRefuseSetsAndAnswerReads) {
  // A key to send, then the text to wait for.
  struct Step {
    const char* key;
    const char* shows;
  };
  struct Case {
    const char* name;
    bool settings_file;  // without one the start-up pause comes
    Step open;
    std::vector<Step> close;  // one key per help page: a page takes its type-ahead along
    const char* frequency;
  } kCases[] = {
      {"prompt", true, {"\x1bOP", "Enter new multiplier for VFO A: "}, {{"\r", kTitle}},
       "3573000\n"},
      {"help page", true, {"\x1b[21~", "PRINTER PORT"},
       {{"x", "MULTIPLIER AND OFFSET:"}, {"x", "VFO SELECTION:"}, {"x", kTitle}}, "3573000\n"},
      {"start-up pause", false, {"", "Hit any key to continue..."}, {{"x", kTitle}}, "0\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::remove(dir_.file("SETTINGS.VFO").c_str());
    if (c.settings_file) {
      start_with(network_settings());
    } else {
      start({}, false, c.open.shows);
    }
    session_->send(c.open.key);
    ASSERT_TRUE(session_->wait_for_text(c.open.shows));
    auto client = connect();
    expect_reply(*client, "F 7000000\n", "RPRT -9\n");
    expect_reply(*client, "V VFOB\n", "RPRT -9\n");
    expect_reply(*client, "M LSB 1800\n", "RPRT -9\n");
    expect_reply(*client, "+F 7000000\n", "set_freq: 7000000\nRPRT -9\n");
    expect_reply(*client, "f\n", c.frequency);
    expect_reply(*client, "v\n", "VFOA\n");
    expect_reply(*client, "m\n", "USB\n2400\n");
    session_->settle(100);
    EXPECT_NE(session_->screen_text().find(c.open.shows), std::string::npos) << "drawn over";

    for (const Step& step : c.close) {
      session_->send(step.key);
      ASSERT_TRUE(session_->wait_for_text(step.shows));
    }
    expect_reply(*client, "F 7000000\n", "RPRT 0\n");
    ASSERT_TRUE(session_->wait_for_text(" VFO A = 7000.000 kHz"));
    EXPECT_EQ(end_program(), 0);
  }
}

// While the select pins choose the VFO, a client may not; it still tunes the
// VFO the pins chose. The simulated port's pins read high: VFO D.
TEST_F(NetworkControl, InExternalModeTheClientCannotChooseTheVfo) {
  VfoSettings s = network_settings();
  s.external_select = true;
  start_with(s);
  auto client = connect();
  expect_reply(*client, "v\n", "VFOD\n");
  expect_reply(*client, "V VFOA\n", "RPRT -9\n");
  expect_reply(*client, "+V VFOB\n", "set_vfo: VFOB\nRPRT -9\n");
  expect_reply(*client, "F 7074000\nv\n", "RPRT 0\nVFOD\n");
  ASSERT_TRUE(session_->wait_for_text(" VFO D = 7074.000 kHz"));
  EXPECT_EQ(session_->row_text(2).substr(1, 22), " VFO A = 3573.000 kHz ");
}

TEST_F(NetworkControl, TheLineInRow23CountsTheClients) {
  start_with(network_settings());
  EXPECT_EQ(session_->row_text(23).substr(0, 2 + status(0).size()), "  " + status(0));
  EXPECT_EQ(session_->foreground(3, 23), kLightGrey);
  {
    auto first = connect();
    ASSERT_TRUE(session_->wait_for_text(status(1)));
    auto second = connect();
    ASSERT_TRUE(session_->wait_for_text(status(2)));
    expect_reply(*first, "q\n", "RPRT 0\n");
    ASSERT_TRUE(session_->wait_for_text(status(1)));
    EXPECT_EQ(session_->row_text(23).substr(2 + status(1).size()),
              std::string(78 - status(1).size(), ' '));
  }
  ASSERT_TRUE(session_->wait_for_text(status(0)));
}

TEST_F(NetworkControl, WithoutTheOptionRow23StaysBlank) {
  put_file(dir_.file("SETTINGS.VFO"), bytes_of(network_settings()));
  TerminalSession::Options options;
  options.directory = dir_.path();
  options.args = {"--port=sim"};
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.settle();
  EXPECT_EQ(session.row_text(23), std::string(80, ' '));
}

TEST_F(NetworkControl, ListensOnIpv6LoopbackWhenNamed) {
  put_file(dir_.file("SETTINGS.VFO"), bytes_of(network_settings()));
  start({}, true);
  auto client = connect(true);
  expect_reply(*client, "f\n", "3573000\n");
  EXPECT_NE(session_->row_text(23).find("rigctld on [::1]:"), std::string::npos);
}

TEST_F(NetworkControl, APortInUseIsAnOptionErrorBeforeTheTerminalIsTouched) {
  const int taken = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string where = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  TerminalSession::Options options;
  options.directory = dir_.path();
  options.args = {"--port=sim", "--rigctld=" + where};
  TerminalSession session(options);
  EXPECT_EQ(session.wait_exit(), 2);
  EXPECT_EQ(session.raw_output(),
            "ddsvfo: cannot listen on " + where + ": Address already in use\r\n");
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_EQ(read_text_file(dir_.file("SETTINGS.VFO")), "");
  close(taken);
}

TEST_F(NetworkControl, ANinthClientIsClosedAtOnce) {
  start_with(network_settings());
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(connect());
    expect_reply(*clients.back(), "f\n", "3573000\n");
  }
  ASSERT_TRUE(session_->wait_for_text(status(8)));
  auto ninth = connect();
  ninth->send("f\n");
  EXPECT_EQ(ninth->receive_until_closed(5000, pump()), "");
  EXPECT_TRUE(ninth->closed());
  for (auto& client : clients) expect_reply(*client, "v\n", "VFOA\n");

  // A place that comes free is taken again.
  clients.front().reset();
  ASSERT_TRUE(session_->wait_for_text(status(7)));
  auto again = connect();
  expect_reply(*again, "f\n", "3573000\n");
  EXPECT_TRUE(session_->wait_for_text(status(8)));
}

TEST_F(NetworkControl, ALineTooLongAnswersRprt8AndCloses) {
  start_with(network_settings());
  auto other = connect();
  auto longest = connect();
  // 1,024 bytes before the line end is still a line: blanks after the f.
  expect_reply(*longest, "f" + std::string(1023, ' ') + "\n", "3573000\n");
  auto client = connect();
  client->send(std::string(1025, 'f') + "\n", pump());
  EXPECT_EQ(client->receive_until_closed(5000, pump()), "RPRT -8\n");
  EXPECT_TRUE(client->closed());
  // Without a line end too: no reply waits for a line that cannot be one.
  auto endless = connect();
  endless->send(std::string(4000, '1'), pump());
  EXPECT_EQ(endless->receive_until_closed(5000, pump()), "RPRT -8\n");
  expect_reply(*other, "f\n", "3573000\n");
  expect_reply(*longest, "v\n", "VFOA\n");
}

// Eight clients send f as fast as the program answers while the operator
// types: every key still takes effect, and the clients are still answered.
TEST_F(NetworkControl, KeysTakeEffectWhileClientsFloodCommands) {
  start_with(network_settings());
  std::atomic<bool> stop{false};
  std::atomic<long> replies{0};
  std::vector<std::thread> flooders;
  for (int i = 0; i < 8; ++i) {
    flooders.emplace_back([this, &stop, &replies] {
      LoopbackClient client(port_);
      std::string batch;
      for (int k = 0; k < 32; ++k) batch += "f\n";
      // At most 20 s, whatever happens to the test.
      for (int round = 0; round < 200'000 && !stop; ++round) {
        if (!client.send(batch)) return;
        const std::string got = client.receive(32 * 8, 2000);
        if (got.size() < 32 * 8) return;
        replies += 32;
      }
    });
  }
  // The flood is on before the keys come.
  for (int i = 0; i < 500 && replies < 2000; ++i) session_->pump(10);
  EXPECT_GE(replies.load(), 2000);

  for (int i = 0; i < 25; ++i) session_->send("\x1bOC");  // Right: 1 Hz up
  session_->send("\x1b[5~");                                // PgUp: 10 kHz up
  session_->send("b");
  for (int i = 0; i < 3; ++i) session_->send("\x1bOD");  // Left: 1 Hz down
  const bool a = session_->wait_for_text(" VFO A = 3583.025 kHz", 10000);
  const bool b = session_->wait_for_text(" VFO B = 1839.997 kHz", 10000);
  const long during = replies.load();
  for (int i = 0; i < 500 && replies < during + 1000; ++i) session_->pump(10);
  const long after = replies.load();
  stop = true;
  for (std::thread& t : flooders) t.join();
  EXPECT_TRUE(a) << session_->screen_text();
  EXPECT_TRUE(b) << session_->screen_text();
  EXPECT_GE(after, during + 1000) << "the clients were no longer answered";
  EXPECT_EQ(end_program(), 0);
}

}  // namespace
}  // namespace ddsvfo::e2e
