// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary and the signals that reach it from outside: a window
// closed, a shutdown, a stop and continue, a kill with any fatal signal.
// Whatever happens, the terminal must be left as the shell had it, the
// settings saved when the program is asked to end, and the exit status tell
// a shell how it ended.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
const char kSaved[] = "All settings are now saved in file SETTINGS.VFO.";
const char kSettings[] = "SETTINGS.VFO";

// xterm's rmkx starts so: the keypad is back in normal mode.
const char kKeypadOff[] = "\x1b[?1l";

// The default record with VFO A tuned to 20.001 kHz, as tune() leaves it:
// the frequency is the first field, four bytes little-endian.
Bytes tuned_bytes() {
  Bytes bytes = kDefaultBytes;
  bytes[0] = 0x21;  // 20001 = 0x00004E21
  bytes[1] = 0x4E;
  return bytes;
}

std::string signal_name(int signal_number) { return sigabbrev_np(signal_number); }

class Signals : public testing::Test {
 protected:
  // The program on the simulated port, in the scratch directory.
  std::unique_ptr<TerminalSession> start(std::vector<std::string> extra = {}) {
    return start_program(dir_, on_sim_port(std::move(extra)));
  }

  std::unique_ptr<TerminalSession> start_at_main_screen(std::vector<std::string> extra = {}) {
    return start_at_main_screen_in(dir_, on_sim_port(std::move(extra)));
  }

  // Two steps of 10 kHz and one of 1 Hz on VFO A.
  static void tune(TerminalSession& session) {
    session.send(keys::kPageUp);
    session.send(keys::kPageUp);
    session.send(keys::kRight);
    session.settle();
    EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =   20.001 kHz ");
  }

  std::optional<Bytes> saved() const { return file_bytes(dir_.file(kSettings)); }

  ScratchDirectory dir_;
};

// The terminal as the shell had it, after the program has gone: its modes,
// the normal screen, the cursor shown, and among the bytes the program wrote
// from `from` on, the keypad switched back.
void expect_terminal_restored(const TerminalSession& session, std::size_t from) {
  const termios now = session.modes();
  const termios& was = session.initial_modes();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), was.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_EQ(now.c_iflag & (IXON | IXOFF | ICRNL), was.c_iflag & (IXON | IXOFF | ICRNL));
  EXPECT_EQ(now.c_oflag & OPOST, was.c_oflag & OPOST);
  EXPECT_EQ(now.c_cc[VSUSP], was.c_cc[VSUSP]);
  EXPECT_EQ(now.c_cc[VQUIT], was.c_cc[VQUIT]);
  EXPECT_FALSE(session.alternate_screen());
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_NE(session.raw_output().find(kKeypadOff, from), std::string::npos);
}

// Signals whose default ends the process: the terminal comes back first, the
// settings stay as they were, and the process dies of the signal itself.
class FatalSignal : public Signals, public testing::WithParamInterface<int> {};

TEST_P(FatalSignal, RestoresTheTerminalAndDiesOfTheSameSignal) {
  auto session = start_at_main_screen();
  tune(*session);
  const std::size_t before = session->raw_output().size();
  session->kill(GetParam());
  EXPECT_EQ(session->wait_exit(), 128 + GetParam());
  EXPECT_EQ(session->exit_signal(), GetParam());
  expect_terminal_restored(*session, before);
  EXPECT_EQ(saved(), kDefaultBytes);
}

INSTANTIATE_TEST_SUITE_P(Signals, FatalSignal,
                         testing::Values(SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGUSR1,
                                         SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGSYS),
                         [](const testing::TestParamInfo<int>& info) {
                           return signal_name(info.param);
                         });

// SIGHUP (the window closed) and SIGTERM (a shutdown) save exactly as Esc
// does, report it on the restored terminal, and end by the signal.
struct Termination {
  int signal_number;
  int status;  // as a shell's $? shows it
};

class TerminationSignal : public Signals, public testing::WithParamInterface<Termination> {};

TEST_P(TerminationSignal, SavesAsEscDoesAndEndsByTheSignal) {
  auto session = start_at_main_screen();
  tune(*session);
  const std::size_t before = session->raw_output().size();
  session->kill(GetParam().signal_number);
  EXPECT_EQ(session->wait_exit(), GetParam().status);
  EXPECT_EQ(session->exit_signal(), GetParam().signal_number);
  EXPECT_EQ(saved(), tuned_bytes());
  const std::string last_words = session->raw_output().substr(before);
  EXPECT_NE(last_words.find(kSaved), std::string::npos);
  EXPECT_EQ(last_words.find("73 de Kaspo"), std::string::npos);
  expect_terminal_restored(*session, before);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
                         testing::Values(Termination{SIGHUP, 129}, Termination{SIGTERM, 143}),
                         [](const testing::TestParamInfo<Termination>& info) {
                           return signal_name(info.param.signal_number);
                         });

TEST_F(Signals, ClosingTheWindowSavesAndEndsBySighup) {
  auto session = start_at_main_screen();
  tune(*session);
  session->close_terminal();
  EXPECT_EQ(session->wait_exit(), 129);
  EXPECT_EQ(session->exit_signal(), SIGHUP);
  EXPECT_EQ(saved(), tuned_bytes());
}

// A prompt's line input, a help page and the start-up pause are waits like
// the main loop's: a SIGTERM there ends the program with the same save. What
// a prompt was reading is not stored. The file is removed first, so only a
// save brings it back.
TEST_F(Signals, SigtermInAModalWaitSaves) {
  struct Case {
    const char* name;
    bool first_start;        // no settings file: the start-up pause
    std::string keys;        // then these, after tuning
    const char* wait_for;    // the text of the modal screen
    Bytes expected;
  } const kCases[] = {
      {"prompt", false, std::string(keys::kF1) + "2", "Enter new multiplier for VFO A: 2",
       tuned_bytes()},
      {"help page", false, keys::kF10, "PRINTER PORT - AD9832/AD9835 CONNECTION:", tuned_bytes()},
      {"start-up pause", true, "", "Hit any key to continue...", kDefaultBytes},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TerminalSession> session;
    if (c.first_start) {
      std::remove(dir_.file(kSettings).c_str());
      session = start();
    } else {
      session = start_at_main_screen();
      tune(*session);
      session->send(c.keys);
    }
    ASSERT_TRUE(session->wait_for_text(c.wait_for));
    session->settle();
    ASSERT_EQ(std::remove(dir_.file(kSettings).c_str()), 0);
    session->kill(SIGTERM);
    EXPECT_EQ(session->wait_exit(), 143);
    EXPECT_EQ(saved(), c.expected);
  }
}

TEST_F(Signals, CtrlCInAPromptEndsAtOnceUnsaved) {
  auto session = start_at_main_screen();
  tune(*session);
  session->send(keys::kF1);
  session->send("2");
  ASSERT_TRUE(session->wait_for_text("Enter new multiplier for VFO A: 2"));
  session->send(keys::kCtrlC);
  EXPECT_EQ(session->wait_exit(), 255);
  EXPECT_NE(session->raw_output().rfind("^C"), std::string::npos);
  EXPECT_EQ(saved(), kDefaultBytes);
}

// The save replaces the file through a temporary one; a second SIGTERM the
// moment that appears must not leave a damaged file or the temporary one.
TEST_F(Signals, SecondSigtermDuringTheSaveLeavesTheWholeFile) {
  auto session = start_at_main_screen();
  tune(*session);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, dir_.path().c_str(), IN_CREATE), 0);
  session->kill(SIGTERM);
  pollfd created = {watch, POLLIN, 0};
  EXPECT_EQ(poll(&created, 1, 5000), 1);
  session->kill(SIGTERM);
  session->kill(SIGHUP);
  EXPECT_EQ(session->wait_exit(), 143);
  close(watch);
  EXPECT_EQ(saved(), tuned_bytes());
  EXPECT_EQ(names_in(dir_.path().string()), std::vector<std::string>{kSettings});
}

// After kill -STOP the shell takes the terminal back: its own cooked modes,
// its messages, perhaps a full-screen program that leaves the alternate
// screen. After SIGCONT the program must be whole again: raw modes, the full
// screen repainted in its colours, the arrows read, Esc read as Esc.
TEST_F(Signals, StopAndContinueComesBackInItsOwnModesWithTheScreenWhole) {
  auto session = start_at_main_screen();
  session->send("b");
  session->settle();
  const termios program_modes = session->modes();
  ASSERT_TRUE(session->stop());
  session->set_modes(session->initial_modes());
  session->write_as_other_program("\x1b[?1049l\r\n[1]+  Stopped                 ddsvfo\r\n$ fg\r\n");
  session->settle();
  ASSERT_NE(session->screen_text().find("Stopped"), std::string::npos);

  session->kill(SIGCONT);
  session->settle();
  const termios now = session->modes();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), program_modes.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(now.c_iflag & (IXON | ICRNL), program_modes.c_iflag & (IXON | ICRNL));
  EXPECT_TRUE(session->alternate_screen());
  EXPECT_EQ(session->screen_text().find("Stopped"), std::string::npos);
  EXPECT_EQ(session->row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  EXPECT_EQ(session->background(2, 3), kRed);
  EXPECT_EQ(session->background(2, 2), kBlue);
  EXPECT_EQ(session->background(80, 25), kBlue);
  EXPECT_FALSE(session->cursor_visible());

  session->send(keys::kRight);
  session->settle();
  EXPECT_EQ(session->row_text(3).substr(1, 22), " VFO B =  135.701 kHz ");
  session->send(keys::kEsc);
  EXPECT_EQ(session->wait_exit(), 0);
}

// A trace whose reader has gone: writes report EPIPE, the program goes on.
TEST_F(Signals, AReaderThatGoesAwayDoesNotKillTheProgram) {
  const std::string fifo = dir_.file("trace.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto session = start_at_main_screen({"--trace=" + fifo});
  close(reader);
  session->send(keys::kRight);
  session->settle();
  EXPECT_TRUE(session->running());
  session->send(keys::kEsc);
  EXPECT_NE(session->wait_exit(), -1);
  EXPECT_EQ(session->exit_signal(), 0);
}

}  // namespace
}  // namespace ddsvfo::e2e
