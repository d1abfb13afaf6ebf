// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "console/wait_source.h"

namespace ddsvfo {
namespace {

// What the program's termination procedure is called with, thrown so that
// the test sees where the wait would have ended the program.
struct Finished {
  int signal_number;
};
[[noreturn]] void finish(int signal_number) { throw Finished{signal_number}; }

class ConsoleWait : public testing::Test {
 protected:
  ConsoleWait() { front_.set_termination(&finish); }

  MemoryConsole console_;
  Console front_{&console_};
};

// A prompt's line input, a help page and the start-up pause all wait in
// read_key: a SIGHUP or SIGTERM there goes to the termination procedure,
// before any key typed ahead, and what was typed is not returned.
TEST_F(ConsoleWait, TerminationSeenByAKeyReadGoesToTheProgramsEnd) {
  console_.push_text("12");
  console_.on_idle = [this] { console_.send_signal(SIGTERM); };
  try {
    front_.read_line();
    ADD_FAILURE() << "the line input returned";
  } catch (const Finished& finished) {
    EXPECT_EQ(finished.signal_number, SIGTERM);
  }

  console_.push_char('x');
  console_.on_idle = nullptr;
  try {
    front_.wait_any_key();
    ADD_FAILURE() << "the pause returned";
  } catch (const Finished& finished) {
    EXPECT_EQ(finished.signal_number, SIGTERM);  // the first signal stays
  }
  EXPECT_EQ(console_.pending(), 1u);
}

TEST_F(ConsoleWait, WithoutATerminationProcedureTheProgramEndsByTheSignal) {
  front_.set_termination(nullptr);
  console_.send_signal(SIGHUP);
  try {
    front_.read_key();
    ADD_FAILURE() << "read_key returned";
  } catch (const ConsoleExit& exit) {
    EXPECT_EQ(exit.status, 129);
    EXPECT_EQ(exit.signal_number, SIGHUP);
  }
}

TEST_F(ConsoleWait, BreakKeyDuringAWaitEndsWith255) {
  console_.on_idle = [this] { console_.press_break(); };
  try {
    front_.read_key();
    ADD_FAILURE() << "read_key returned";
  } catch (const ConsoleExit& exit) {
    EXPECT_EQ(exit.status, 255);
    EXPECT_EQ(exit.signal_number, 0);
  }
}

// Every end through the console asks for the report that goes to standard
// error once the terminal is restored: the break key, a signal, Esc's end.
TEST_F(ConsoleWait, EveryEndCarriesTheExitReport) {
  static int asked = 0;
  asked = 0;
  front_.set_exit_report([] {
    ++asked;
    return std::string("ddsvfo: trace t: 3 of 9 lines lost: why\n");
  });
  const auto report_of = [](auto end) {
    try {
      end();
    } catch (const ConsoleExit& exit) {
      return exit.report;
    }
    return std::string("no end");
  };
  console_.press_break();
  EXPECT_EQ(report_of([this] { front_.read_key(); }), "ddsvfo: trace t: 3 of 9 lines lost: why\n");
  EXPECT_EQ(report_of([this] { front_.end_by_signal(SIGTERM); }),
            "ddsvfo: trace t: 3 of 9 lines lost: why\n");
  EXPECT_EQ(report_of([this] { front_.end(0); }), "ddsvfo: trace t: 3 of 9 lines lost: why\n");
  EXPECT_EQ(asked, 3);
  front_.set_exit_report(nullptr);
  EXPECT_EQ(report_of([this] { front_.end(0); }), "");
}

TEST_F(ConsoleWait, ContinueResumesTheTerminalAndTheWaitGoesOn) {
  int idle = 0;
  console_.on_idle = [&] {
    if (idle++ == 0) {
      console_.send_signal(SIGCONT);
    } else {
      console_.push_char('a');
    }
  };
  EXPECT_EQ(front_.read_key(), 'a');
  EXPECT_EQ(console_.resumes(), 1);
}

// A wait source over a real pipe: it is asked for its descriptors before
// each wait and handed exactly its own entries after it.
class PipeSource : public WaitSource {
 public:
  PipeSource() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC | O_NONBLOCK), 0); }
  ~PipeSource() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void add_watches(std::vector<pollfd>& watches) override {
    watches.push_back({fds_[0], POLLIN, 0});
  }
  bool work_pending() override { return work_pending_; }
  void handle_ready(std::span<const pollfd> watches) override {
    ASSERT_EQ(watches.size(), 1u);
    EXPECT_EQ(watches[0].fd, fds_[0]);
    ++handled_;
    if ((watches[0].revents & POLLIN) != 0) {
      char byte;
      readable_ += static_cast<int>(read(fds_[0], &byte, 1));
    }
  }
  void feed() { EXPECT_EQ(write(fds_[1], "x", 1), 1); }

  int fds_[2] = {-1, -1};
  bool work_pending_ = false;
  int handled_ = 0;
  int readable_ = 0;
};

TEST_F(ConsoleWait, WaitSourcesAreServedByEveryWait) {
  PipeSource source;
  front_.add_wait_source(&source);
  source.feed();
  front_.wait(-1);  // the pipe is ready: no key needed
  EXPECT_EQ(source.handled_, 1);
  EXPECT_EQ(source.readable_, 1);

  // A modal wait (a key read) serves it too, with a timeout of its own.
  source.feed();
  console_.on_idle = [this] { console_.push_char('k'); };
  EXPECT_EQ(front_.read_key(), 'k');
  EXPECT_EQ(source.readable_, 2);

  // Work pending without a ready descriptor: the wait must not block (an
  // untimed wait with nothing scripted would throw ScriptExhausted).
  console_.on_idle = nullptr;
  source.work_pending_ = true;
  const int handled = source.handled_;
  front_.wait(-1);
  EXPECT_EQ(source.handled_, handled + 1);
  front_.remove_wait_source(&source);

  front_.wait(0);
  EXPECT_EQ(source.handled_, handled + 1);
}

}  // namespace
}  // namespace ddsvfo
