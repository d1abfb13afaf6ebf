// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary against files and outputs that fight back: a status file
// that is no file, a trace that nobody reads or that cannot be written,
// standard output that refuses the help text, a device that is no port.
// Whatever they do, the program must neither crash nor stall, and must say
// what went wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "e2e/program_start.h"
#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

constexpr int kBlue = 1, kRed = 4;

class HostileFiles : public testing::Test {
 protected:
  std::unique_ptr<TerminalSession> start(std::vector<std::string> args) {
    return start_program(dir_, std::move(args));
  }

  // With the default settings file, so that no pause comes before the main
  // screen.
  std::unique_ptr<TerminalSession> start_at_main_screen(std::vector<std::string> args) {
    return start_at_main_screen_in(dir_, std::move(args));
  }

  ScratchDirectory dir_;
};

// External selection with a status file that reads as nothing connected:
// the pins high select VFO D, and the keys still work.
TEST_F(HostileFiles, StatusFileThatIsNoFileReadsAsNothingConnected) {
  ASSERT_EQ(::mkdir(dir_.file("pins").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir_.file("pins.fifo").c_str(), 0644), 0);
  for (const std::string& path :
       {dir_.file("pins"), std::string("/proc/self/mem"), std::string("/dev/zero"),
        dir_.file("pins.fifo")}) {
    SCOPED_TRACE(path);
    auto session = start_at_main_screen({"--port=sim", "--status-file=" + path});
    session->send("v");
    session->settle();
    EXPECT_TRUE(session->running());
    EXPECT_NE(session->screen_text().find("VFO selection: EXTERNAL"), std::string::npos)
        << session->screen_text();
    EXPECT_EQ(session->background(2, 5), kRed);  // VFO D
    EXPECT_EQ(session->background(2, 2), kBlue);
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), 0);
  }
}

// A trace to a FIFO whose reader stops reading: the program goes on at full
// speed and ends at once on Esc; what the reader did not take is counted,
// and said once the terminal is restored.
TEST_F(HostileFiles, TraceReaderThatStopsReadingNeverStallsTheProgram) {
  const std::string fifo = dir_.file("trace.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto session = start_at_main_screen({"--port=sim", "--trace=" + fifo});
  constexpr int kSteps = 400;  // 250 lines each: more than the pipe and the trace can hold
  for (int i = 0; i < kSteps; ++i) session->send(keys::kRight);
  EXPECT_TRUE(session->wait_for_text(" VFO A =    0.400 kHz ", 10000)) << session->screen_text();
  session->send(keys::kEsc);
  ASSERT_EQ(session->wait_exit(), 0);

  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(reader);
  const std::string& out = session->raw_output();
  const std::string prefix = "ddsvfo: trace " + fifo + ": ";
  const std::size_t at = out.find(prefix);
  ASSERT_NE(at, std::string::npos) << out;
  long long lost = 0, total = 0;
  char reason[64] = {};
  ASSERT_EQ(std::sscanf(out.c_str() + at + prefix.size(), "%lld of %lld lines lost: %63[^\r\n]",
                        &lost, &total, reason),
            3);
  EXPECT_STREQ(reason, "its reader did not keep up");
  EXPECT_EQ(total, 552 + 250 * (kSteps + 1));  // start-up, then one load per pass
  EXPECT_EQ(text.size() % 3, 0u);
  EXPECT_EQ(static_cast<long long>(text.size() / 3) + lost, total);
  EXPECT_GT(out.find(prefix), out.rfind("73 de Kaspo"));  // after the sign-off
}

TEST_F(HostileFiles, TraceThatCannotBeWrittenSaysSoAtTheEnd) {
  auto session = start_at_main_screen({"--port=sim", "--trace=/dev/full"});
  session->send(keys::kEsc);
  ASSERT_EQ(session->wait_exit(), 0);
  EXPECT_NE(session->raw_output().find(
                "ddsvfo: trace /dev/full: 802 of 802 lines lost: No space left on device\r\n"),
            std::string::npos)
      << session->raw_output();
}

// One line, status 2, and not a byte to the terminal nor a change of its
// modes: the trace is opened before the terminal is taken.
TEST_F(HostileFiles, TraceFifoThatNoProcessReadsIsAnOptionError) {
  const std::string fifo = dir_.file("trace.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto session = start({"--port=sim", "--trace=" + fifo});
  ASSERT_EQ(session->wait_exit(), 2);
  EXPECT_EQ(session->raw_output(),
            "ddsvfo: cannot open trace file " + fifo + ": no process reads this FIFO\r\n");
  EXPECT_FALSE(file_bytes(dir_.file("SETTINGS.VFO")));
}

// A run that cannot have a terminal leaves no trace file it would have
// created, and an existing one as it was.
TEST_F(HostileFiles, RunWithoutATerminalLeavesNoTraceFile) {
  const PlainRun fresh = run_without_terminal(
      {"--port=sim", "--trace=" + dir_.file("new.txt")}, dir_.path(), "/dev/null");
  EXPECT_EQ(fresh.status, 2);
  EXPECT_EQ(fresh.error_text,
            "ddsvfo: standard input and output must be a terminal (to run without one, use "
            "--headless with --rigctld)\n");
  EXPECT_FALSE(file_bytes(dir_.file("new.txt")));

  write_text_file(dir_.file("old.txt"), "F9\n");
  const PlainRun old = run_without_terminal(
      {"--port=sim", "--trace=" + dir_.file("old.txt")}, dir_.path(), "/dev/null");
  EXPECT_EQ(old.status, 2);
  EXPECT_EQ(read_text_file(dir_.file("old.txt")), "F9\n");
}

TEST_F(HostileFiles, HelpOrVersionThatCannotBeWrittenIsAFailure) {
  struct Case {
    const char* option;
    const char* what;
    const char* text_begins;
  } const kCases[] = {
      {"--help", "the help text", "Usage: ddsvfo"},
      {"--version", "the version", "ddsvfo "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    const PlainRun full = run_without_terminal({c.option}, dir_.path(), "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.error_text,
              std::string("ddsvfo: cannot write ") + c.what + ": No space left on device\n");

    const PlainRun fine = run_without_terminal({c.option}, dir_.path(), dir_.file("out.txt"));
    EXPECT_EQ(fine.status, 0);
    EXPECT_EQ(fine.error_text, "");
    EXPECT_EQ(read_text_file(dir_.file("out.txt")).rfind(c.text_begins, 0), 0u);
  }
}

// The start-up message of a --device that is missing or no parallel port:
// the file named, no fix that does not apply, and the rows broken between
// words, so that the rows joined by blanks give the message back.
TEST_F(HostileFiles, DeviceMissingOrNoParallelPortIsNamedInWholeWords) {
  const std::string missing = dir_.file("no-such-parport");
  struct Case {
    std::string device;
    std::string message;
  } const kCases[] = {
      {missing, "Printer port 2 (0x378) not available: " + missing +
                    ": No such file or directory (the file that --device names)"},
      {"/dev/null",
       "Printer port 2 (0x378) not available: /dev/null is no parallel port: printer adapters "
       "(USB, /dev/lpN) cannot drive single pins; use a /dev/parportN"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    put_file(dir_.file("SETTINGS.VFO"), kDefaultBytes);
    auto session = start({"--device=" + c.device});
    ASSERT_TRUE(session->wait_for_text("Hit any key to continue..."));
    session->settle();
    std::string shown;
    for (int row = 1; row <= 25; ++row) {
      std::string text = session->row_text(row);
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.empty()) break;
      if (!shown.empty()) shown += ' ';
      shown += text;
    }
    EXPECT_EQ(shown, c.message) << session->screen_text();
    EXPECT_NE(session->row_text(2).find_first_not_of(' '), std::string::npos);  // two rows
    session->send("x");
    ASSERT_TRUE(session->wait_for_text(kTitle));
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), 0);
  }
}

}  // namespace
}  // namespace ddsvfo::e2e
