// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary, as an operator meets it: in an 80 x 25 xterm, keys typed
// as a terminal sends them, the screen read back through a terminal emulator.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "dds/chip_model.h"
#include "dds/trace_reader.h"
#include "e2e/program_start.h"
#include "e2e/terminal_session.h"
#include "e2e/terminfo_keys.h"
#include "port/ftdi_calls.h"
#include "port/gpiod_calls.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

constexpr int kBlue = 1, kCyan = 3, kRed = 4, kLightGrey = 7, kLightGreen = 10, kYellow = 14,
              kWhite = 15;

class Program : public testing::Test {
 protected:
  // Starts the program on the simulated port, so that no port message comes.
  std::unique_ptr<TerminalSession> start(std::vector<std::string> extra = {}) {
    return start_program(dir_, on_sim_port(std::move(extra)));
  }

  // Writes the default settings file, so that the program starts without a pause.
  void write_settings(const VfoSettings& s) { put_file(dir_.file("SETTINGS.VFO"), bytes_of(s)); }

  std::unique_ptr<TerminalSession> start_at_main_screen(std::vector<std::string> extra = {}) {
    return start_at_main_screen_in(dir_, on_sim_port(std::move(extra)));
  }

  ScratchDirectory dir_;
};

TEST_F(Program, FirstStartInAnEmptyDirectory) {
  auto session = start();
  ASSERT_TRUE(session->wait_for_text("Hit any key to continue..."));
  session->settle();
  EXPECT_EQ(session->row_text(1).substr(0, 25), "Cannot find SETTINGS.VFO!");
  EXPECT_EQ(session->row_text(2).substr(0, 27), "Default settings installed!");
  EXPECT_EQ(session->row_text(3).substr(0, 48), "All settings are now saved in file SETTINGS.VFO.");
  EXPECT_EQ(session->row_text(4).substr(0, 26), "Please check all settings!");
  EXPECT_EQ(session->row_text(6).substr(0, 26), "Hit any key to continue...");
  EXPECT_EQ(session->foreground(1, 1), kWhite);
  EXPECT_EQ(session->background(40, 10), kBlue);
  EXPECT_GE(session->bells(), 1);
  EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), kDefaultBytes);

  // F1 at the pause goes whole: its escape sequence does not open a prompt.
  session->send(keys::kF1);
  ASSERT_TRUE(session->wait_for_text(kTitle));
  session->settle();
  EXPECT_EQ(session->row_text(22), std::string(80, ' '));
  EXPECT_EQ(session->row_text(2).substr(1, 21), " VFO A =    0.000 kHz");
  EXPECT_FALSE(session->cursor_visible());
}

TEST_F(Program, TuningAndSelectionMoveTheRedLine) {
  auto session = start_at_main_screen();
  EXPECT_EQ(session->background(2, 2), kRed);
  EXPECT_EQ(session->foreground(2, 2), kWhite);
  EXPECT_EQ(session->background(2, 3), kBlue);

  session->send(keys::kRight);
  session->send(keys::kShiftRight);
  session->send(keys::kInsert);
  session->send(keys::kPageUp);
  session->settle();
  EXPECT_EQ(session->row_text(2).substr(1, 22), " VFO A =   10.111 kHz ");

  session->send(keys::kDown);
  session->settle();
  EXPECT_EQ(session->background(2, 2), kBlue);
  EXPECT_EQ(session->foreground(2, 2), kLightGrey);
  EXPECT_EQ(session->background(2, 3), kRed);
  EXPECT_EQ(session->background(23, 3), kRed);   // the blank after " kHz"
  EXPECT_EQ(session->background(24, 3), kBlue);
  session->send(keys::kEnd);
  session->settle();
  EXPECT_EQ(session->row_text(3).substr(1, 22), " VFO B =  134.700 kHz ");
}

TEST_F(Program, PromptsAcceptAndReject) {
  auto session = start_at_main_screen();
  session->send(keys::kF1);
  ASSERT_TRUE(session->wait_for_text("Enter new multiplier for VFO A: "));
  session->settle();
  EXPECT_TRUE(session->cursor_visible());
  session->send("2");
  session->send(keys::kEnter);
  session->settle();
  EXPECT_EQ(session->row_text(7).substr(2, 25), "[F1] Multiplier A = 2.00 ");
  EXPECT_EQ(session->foreground(8, 7), kLightGreen);
  EXPECT_FALSE(session->cursor_visible());

  const int bells = session->bells();
  session->send("f");
  ASSERT_TRUE(session->wait_for_text("Enter new DDS clock frequency [MHz]: "));
  session->send("500.5");
  session->send(keys::kEnter);
  session->settle();
  EXPECT_EQ(session->bells(), bells + 1);
  EXPECT_NE(session->screen_text().find("DDS clock frequency = 25.000000 MHz"), std::string::npos);
  EXPECT_EQ(session->row_text(22), std::string(80, ' '));
}

TEST_F(Program, HelpPagesTurnOnePagePerKey) {
  auto session = start_at_main_screen();
  session->send(keys::kF10);
  ASSERT_TRUE(session->wait_for_text("PRINTER PORT - AD9832/AD9835 CONNECTION:"));
  session->settle();
  EXPECT_EQ(session->row_text(24).substr(0, 23), "Hit any key for more...");
  session->send(keys::kF9);  // a function key turns one page, not two
  ASSERT_TRUE(session->wait_for_text("MULTIPLIER AND OFFSET:"));
  session->settle();
  EXPECT_NE(session->row_text(19).find("\"SETTINGS.VFO\""), std::string::npos);
  session->send(keys::kEsc);  // consumed by the pause; the program goes on
  ASSERT_TRUE(session->wait_for_text("VFO SELECTION:"));
  session->settle();
  EXPECT_EQ(session->row_text(24).substr(0, 30), "Hit any key for main screen...");
  session->send("x");
  ASSERT_TRUE(session->wait_for_text(kTitle));
  session->settle();
  EXPECT_TRUE(session->running());
  EXPECT_EQ(session->background(2, 2), kRed);
}

TEST_F(Program, EscSavesAndSignsOff) {
  auto session = start_at_main_screen();
  session->send(keys::kRight);
  session->send("c");
  session->settle();
  session->send(keys::kEsc);
  ASSERT_EQ(session->wait_exit(), 0);
  const std::string& out = session->raw_output();
  const auto saved = out.rfind("All settings are now saved in file SETTINGS.VFO.");
  ASSERT_NE(saved, std::string::npos);
  EXPECT_NE(out.find("73 de Kaspo", saved), std::string::npos);

  VfoSettings expected = default_settings();
  expected.frequency[0] = 1;
  expected.selected_vfo = 2;
  EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), bytes_of(expected));
}

TEST_F(Program, CtrlCEndsWithStatus255UnsavedAndTheTerminalRestored) {
  auto session = start_at_main_screen();
  const auto before = file_bytes(dir_.file("SETTINGS.VFO"));
  session->send(keys::kPageUp);
  session->settle();
  session->send(keys::kCtrlC);
  ASSERT_EQ(session->wait_exit(), 255);
  EXPECT_NE(session->raw_output().rfind("^C"), std::string::npos);
  EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), before);

  const termios now = session->modes();
  const termios& was = session->initial_modes();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), was.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(now.c_iflag & (IXON | ICRNL), was.c_iflag & (IXON | ICRNL));
  EXPECT_EQ(now.c_oflag & OPOST, was.c_oflag & OPOST);
}

TEST_F(Program, LoneEscEndsTheProgram) {
  auto session = start_at_main_screen();
  session->send(keys::kEsc);
  EXPECT_EQ(session->wait_exit(), 0);
}

// Keys typed ahead faster than the program reads them, more than one read
// takes, each count; a key whose bytes come apart, with less than the escape
// delay between them, is still one key.
TEST_F(Program, TypedAheadAndSplitKeysEachCount) {
  VfoSettings s = default_settings();
  s.slowdown = 0;  // 1500 passes, each before the screen is shown again
  write_settings(s);
  auto session = start();
  ASSERT_TRUE(session->wait_for_text(kTitle));
  session->settle();
  std::string burst;
  for (int i = 0; i < 1500; ++i) burst += keys::kRight;  // 4500 bytes
  session->send(burst);
  EXPECT_TRUE(session->wait_for_text(" VFO A =    1.500 kHz ", 20000));

  session->send("\x1b");
  usleep(5000);
  session->send("[1;2");
  usleep(5000);
  session->send("C");
  EXPECT_TRUE(session->wait_for_text(" VFO A =    1.510 kHz ", 20000));
  session->settle();
  EXPECT_EQ(session->row_text(2).substr(1, 22), " VFO A =    1.510 kHz ");
  EXPECT_TRUE(session->running());
}

TEST_F(Program, AltAChangesNothing) {
  auto session = start_at_main_screen();
  session->send("b");
  session->settle();
  session->send(keys::kAltA);
  session->settle();
  EXPECT_TRUE(session->running());
  EXPECT_EQ(session->background(2, 3), kRed);
  EXPECT_EQ(session->background(2, 2), kBlue);
}

// Bytes that no key press made: mouse reports (the first two would be read
// as P, which moves to port 3, and B, which selects VFO B), terminal replies,
// strings, paste markers and focus reports. None of them is a key; the keys
// around them still are.
TEST_F(Program, MouseReportsAndTerminalRepliesAreNoKeys) {
  auto session = start_at_main_screen();
  const std::string before = session->screen_text();
  for (const char* bytes : {
           "\x1b[M P!", "\x1b[M B!", "\x1b[<0;10;5M\x1b[<0;10;5m", "\x1b]0;title\a",
           "\x1b]11;rgb:0000/0000/ffff\x1b\\", "\x1bP1$r0m\x1b\\", "\x1b[?64;1;2;6;22c",
           "\x1b[24;80R", "\x1b[I", "\x1b[O", "\x1b[200~", "\x1b[201~"}) {
    SCOPED_TRACE(bytes + 1);
    session->send(bytes);
    session->settle(100);
    ASSERT_EQ(session->screen_text(), before);
  }
  session->send(keys::kRight);
  session->settle();
  EXPECT_EQ(session->row_text(2).substr(1, 22), " VFO A =    0.001 kHz ");
  session->send(keys::kEsc);
  ASSERT_EQ(session->wait_exit(), 0);
  VfoSettings expected = default_settings();
  expected.frequency[0] = 1;
  EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), bytes_of(expected));
}

// The pause after a first start waits for a key: a reply or a mouse report
// is none, and does not end it.
TEST_F(Program, PauseWaitsThroughTerminalReplies) {
  auto session = start();
  ASSERT_TRUE(session->wait_for_text("Hit any key to continue..."));
  session->settle();
  session->send("\x1b[M P!\x1b[?64;1;2c\x1b]0;title\a\x1b[I");
  session->settle();
  EXPECT_TRUE(session->wait_for_text("Hit any key to continue...", 0));
  session->send("x");
  EXPECT_TRUE(session->wait_for_text(kTitle));
}

// Shift changes only Left and Right; with any other key it acts as the key
// alone. tmux sends xterm's shifted sequences also under TERM=screen, whose
// terminfo entry does not list them.
TEST_F(Program, ShiftedKeysInXtermAndScreen) {
  for (const char* term : {"xterm-256color", "screen"}) {
    SCOPED_TRACE(term);
    write_settings(default_settings());
    TerminalSession::Options options;
    options.directory = dir_.path();
    options.args = {"--port=sim"};
    options.term = term;
    TerminalSession session(options);
    ASSERT_TRUE(session.wait_for_text(kTitle));
    session.send(keys::kShiftRight);
    session.send(keys::kShiftHome);
    session.send(keys::kShiftLeft);
    session.settle();
    EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =    1.000 kHz ");
    session.send(keys::kShiftDown);
    session.settle();
    EXPECT_EQ(session.background(2, 3), kRed);
    session.send(keys::kEsc);
    EXPECT_EQ(session.wait_exit(), 0);
  }
}

TEST_F(Program, ResizeRedrawsTheScreen) {
  auto session = start_at_main_screen();
  session->resize(30, 100);
  session->settle();
  EXPECT_EQ(session->row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  EXPECT_EQ(session->foreground(3, 24), kCyan);
  EXPECT_EQ(session->background(90, 28), kBlue);
  EXPECT_EQ(session->background(2, 2), kRed);
  session->resize(25, 80);
  session->send(keys::kRight);
  session->settle();
  EXPECT_EQ(session->row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  EXPECT_EQ(session->row_text(2).substr(1, 22), " VFO A =    0.001 kHz ");
}

// Sizes no terminal has, as a broken or hostile terminal may report them:
// one row of 1000 columns, then 65535 rows. The notice says what is shown
// (too few rows), the absurd height changes nothing for good, and the next
// real size brings the whole screen back.
TEST_F(Program, AbsurdWindowSizesLeaveTheScreenToTheNextRealOne) {
  auto session = start_at_main_screen();
  session->set_window_size(1, 1000);
  session->settle();
  EXPECT_EQ(session->row_text(1).substr(0, 19), "Terminal too small:");
  session->set_window_size(65535, 81);
  session->settle();
  EXPECT_TRUE(session->running());
  session->resize(25, 80);
  session->send(keys::kRight);
  session->settle();
  EXPECT_EQ(session->screen_text().find("Terminal too small"), std::string::npos)
      << session->screen_text();
  EXPECT_EQ(session->row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  EXPECT_EQ(session->row_text(2).substr(1, 22), " VFO A =    0.001 kHz ");
  EXPECT_EQ(session->background(2, 2), kRed);
  EXPECT_EQ(session->background(40, 10), kBlue);
  session->send(keys::kEsc);
  EXPECT_EQ(session->wait_exit(), 0);
}

// F5 whose bytes come `gap_ms` apart, over a slow link, to a program with
// `escdelay` in its environment (nullptr: not set): F5 opens the offset
// prompt; a lone Esc saves and ends the program.
void send_split_f5(const ScratchDirectory& dir, const char* escdelay, int gap_ms, bool prompt) {
  SCOPED_TRACE(std::string(escdelay ? escdelay : "no ESCDELAY") + ", " + std::to_string(gap_ms) +
               " ms");
  put_file(dir.file("SETTINGS.VFO"), bytes_of(default_settings()));
  TerminalSession::Options options;
  options.directory = dir.path();
  options.args = {"--port=sim"};
  if (escdelay) options.environment = {escdelay};
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.settle();
  session.send("\x1b");
  usleep(static_cast<useconds_t>(gap_ms) * 1000);
  session.send("[15~");
  if (prompt) {
    EXPECT_TRUE(session.wait_for_text("Enter new offset for VFO A [kHz]: "))
        << session.screen_text();
    EXPECT_TRUE(session.running());
    session.send(keys::kEnter);  // an empty line keeps the offset
    session.settle();
    session.send(keys::kEsc);
  }
  EXPECT_EQ(session.wait_exit(), 0);
}

// With ESCDELAY at 100 ms a 30 ms gap is F5, a 400 ms gap a lone Esc.
TEST_F(Program, EscDelayFromTheEnvironmentJoinsASlowFunctionKey) {
  send_split_f5(dir_, "ESCDELAY=100", 30, true);
  send_split_f5(dir_, "ESCDELAY=100", 400, false);
}

// Without ESCDELAY, or with one that is no number, the delay stays 25 ms: a
// 30 ms gap is a lone Esc.
TEST_F(Program, EscDelayDefaultSplitsAFunctionKeyAt25Ms) {
  if (program_emulated()) GTEST_SKIP() << "under an emulator the program's timing is too slow for a 5 ms margin";
  send_split_f5(dir_, nullptr, 30, false);
  send_split_f5(dir_, "ESCDELAY=x", 30, false);
}

TEST_F(Program, TraceDecodesToTheChipsStateAfterStartUpAndOneStep) {
  auto session = start_at_main_screen({"--trace=" + dir_.file("trace.txt")});
  session->send(keys::kRight);
  session->settle();
  session->send(keys::kEsc);
  ASSERT_EQ(session->wait_exit(), 0);

  std::vector<std::uint8_t> bytes;
  int bad_line = 0;
  ASSERT_TRUE(parse_trace(read_text_file(dir_.file("trace.txt")), &bytes, &bad_line))
      << "line " << bad_line;
  ChipModel chip;
  chip.feed_all(bytes, 0xFF);  // the default mask
  const std::vector<std::uint16_t> expected = {
      0xF800, 0xB000, 0xC000, 0x1800, 0x0800, 0x1900, 0x0904, 0x1A00, 0x0A08, 0x1B00, 0x0B0C,
      // VFO A at 0 Hz into FREQ1, then the switch to it
      0x3400, 0x2500, 0x3600, 0x2700, 0x5800,
      // 1 Hz at 25 MHz: round(171.79869184) = 172 = 0x000000AC, into FREQ0
      0x30AC, 0x2100, 0x3200, 0x2300, 0x5000,
  };
  EXPECT_EQ(chip.words(), expected);
  EXPECT_EQ(chip.dropped_frames(), 0);
  EXPECT_EQ(chip.output_register(), 0);
  EXPECT_EQ(chip.output_word(), 172u);
  EXPECT_FALSE(chip.sleep());
  EXPECT_FALSE(chip.reset());
  EXPECT_TRUE(chip.selsrc());
}

TEST_F(Program, TypedFrequencyReachesTheScreenAndTheChip) {
  auto session = start_at_main_screen({"--trace=" + dir_.file("trace.txt")});
  session->send("7074");
  ASSERT_TRUE(session->wait_for_text("Enter new frequency for VFO A [kHz]: 7074"));
  session->settle();
  EXPECT_EQ(session->row_text(22).substr(2, 41), "Enter new frequency for VFO A [kHz]: 7074");
  EXPECT_EQ(session->foreground(3, 22), kYellow);
  EXPECT_EQ(session->foreground(40, 22), kYellow);  // the 7 that opened the prompt
  EXPECT_TRUE(session->cursor_visible());
  EXPECT_EQ(session->cursor_row(), 22);
  EXPECT_EQ(session->cursor_column(), 44);
  session->send(keys::kEnter);
  session->settle();
  EXPECT_EQ(session->row_text(2).substr(1, 22), " VFO A = 7074.000 kHz ");
  EXPECT_EQ(session->background(2, 2), kRed);
  EXPECT_EQ(session->row_text(22), std::string(80, ' '));
  EXPECT_FALSE(session->cursor_visible());
  session->send(keys::kEsc);
  ASSERT_EQ(session->wait_exit(), 0);

  std::vector<std::uint8_t> bytes;
  int bad_line = 0;
  ASSERT_TRUE(parse_trace(read_text_file(dir_.file("trace.txt")), &bytes, &bad_line))
      << "line " << bad_line;
  ChipModel chip;
  chip.feed_all(bytes, 0xFF);
  // 7,074,000 Hz at 25 MHz: round(1215303946.07616) = 0x4870110A, into
  // FREQ0 after the first pass's 0 Hz into FREQ1.
  const std::vector<std::uint16_t> last_load = {0x300A, 0x2111, 0x3270, 0x2348, 0x5000};
  ASSERT_GE(chip.words().size(), last_load.size());
  EXPECT_EQ(std::vector<std::uint16_t>(chip.words().end() - 5, chip.words().end()), last_load);
  EXPECT_EQ(chip.output_register(), 0);
  EXPECT_EQ(chip.output_word(), 0x4870110Au);
  EXPECT_EQ(chip.dropped_frames(), 0);
  VfoSettings expected = default_settings();
  expected.frequency[0] = 7'074'000;
  EXPECT_EQ(file_bytes(dir_.file("SETTINGS.VFO")), bytes_of(expected));
}

TEST_F(Program, PortLineSaysHowTheBytesGoOut) {
  auto session = start_at_main_screen();
  EXPECT_EQ(session->row_text(21), "  simulated" + std::string(69, ' '));
  EXPECT_EQ(session->foreground(3, 21), kLightGrey);
  EXPECT_EQ(session->background(3, 21), kBlue);
  session->send("p");  // the simulator reaches every port
  session->settle();
  EXPECT_EQ(session->row_text(15).substr(2, 35), "[P] Printer port number = 3 (0x3BC)");
  EXPECT_EQ(session->row_text(21), "  simulated" + std::string(69, ' '));
  EXPECT_EQ(session->row_text(20).substr(0, 15), "  [ESC] to exit");
  EXPECT_EQ(session->row_text(22), std::string(80, ' '));
}

// The command line as any GNU program takes it: a value after a space, an
// abbreviation, "--" at the end.
TEST_F(Program, GnuOptionFormsChooseTheSimulator) {
  const std::vector<std::vector<std::string>> kForms = {
      {"--port", "sim"}, {"--po=sim"}, {"--po", "sim", "--"}};
  for (const auto& args : kForms) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    ScratchDirectory dir;
    auto session = start_at_main_screen_in(dir, args);
    EXPECT_EQ(session->row_text(21), "  simulated" + std::string(69, ' '));
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), 0);
  }
}

TEST_F(Program, WithoutAParallelPortTheDefaultRunSaysSoPausesAndWorks) {
  write_settings(default_settings());
  TerminalSession::Options options;
  options.directory = dir_.path();
  options.args = {"--device=" + dir_.file("no-such-parport")};
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text("Hit any key to continue..."));
  session.settle();
  EXPECT_EQ(session.row_text(1).substr(0, 35), "Printer port 2 (0x378) not availabl");
  session.send("x");
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.send(keys::kRight);
  session.settle();
  EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =    0.001 kHz ");
  // The main screen keeps saying so, in short.
  EXPECT_EQ(session.row_text(21).substr(0, 17), "  not available: ");
  EXPECT_NE(session.row_text(21).find("no-such-parport"), std::string::npos)
      << session.row_text(21);
  EXPECT_EQ(session.foreground(3, 21), kLightGrey);
  session.send(keys::kEsc);
  EXPECT_EQ(session.wait_exit(), 0);
}

// A method whose device is missing: the start-up pause says why, and the
// main screen works on and keeps saying so on row 21.
struct MissingDeviceCase {
  const char* name;
  bool built;
  std::vector<std::string> args;
  std::string message;
  std::string port_line;  // row 21 of the main screen, the reason in short
};

class ProgramWithoutItsDevice : public testing::TestWithParam<MissingDeviceCase> {
 protected:
  ScratchDirectory dir_;
};

TEST_P(ProgramWithoutItsDevice, SaysSoPausesAndWorks) {
  const MissingDeviceCase& c = GetParam();
  if (!c.built) GTEST_SKIP() << "this build has no " << c.name << " method (its library was not found)";
  put_file(dir_.file("SETTINGS.VFO"), bytes_of(default_settings()));
  TerminalSession::Options options;
  options.directory = dir_.path();
  options.args = c.args;
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text("Hit any key to continue..."));
  session.settle();
  EXPECT_EQ(session.row_text(1).substr(0, c.message.size()), c.message);
  session.send("x");
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.send(keys::kRight);
  session.settle();
  EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =    0.001 kHz ");
  EXPECT_EQ(session.row_text(21).substr(0, c.port_line.size()), c.port_line);
  session.send(keys::kEsc);
  EXPECT_EQ(session.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    GpioAndFtdi, ProgramWithoutItsDevice,
    testing::Values(MissingDeviceCase{"gpio",
                                      gpiod_calls_built(),
                                      {"--port=gpio", "--gpio-chip=no-such-chip"},
                                      "GPIO chip no-such-chip not available: ",
                                      "  not available: no-such-chip: "},
                    MissingDeviceCase{"gpio_regular_file",
                                      gpiod_calls_built(),
                                      {"--port=gpio", "--gpio-chip=/etc/passwd"},
                                      "GPIO chip /etc/passwd not available: not a GPIO chip",
                                      "  not available: /etc/passwd: not a GPIO chip"},
                    MissingDeviceCase{"ftdi",
                                      ftdi_calls_built(),
                                      {"--port=ftdi", "--ftdi=s:0x0403:0x6001:NO-SUCH-SERIAL"},
                                      "FTDI s:0x0403:0x6001:NO-SUCH-SERIAL not available: ",
                                      "  not available: s:0x0403:0x6001:NO-SUCH-SERIAL: "}),
    [](const testing::TestParamInfo<MissingDeviceCase>& info) { return std::string(info.param.name); });

// A FIFO in the settings file's place, with or without a writer, is
// reported as unreadable at once; the program starts on the defaults, leaves
// the FIFO alone, and ends with status 1, the settings not saved.
TEST_F(Program, SettingsFifoIsUnreadableAndNeverWaitedOn) {
  for (bool with_writer : {false, true}) {
    SCOPED_TRACE(with_writer ? "with a writer that never closes" : "without a writer");
    const std::string fifo = dir_.file("SETTINGS.VFO");
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Read and write: such an open of a FIFO never waits for the other end.
    const int writer = with_writer ? ::open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
    auto session = start();
    EXPECT_TRUE(session->wait_for_text("Hit any key to continue..."));
    session->settle();
    EXPECT_EQ(session->row_text(1).substr(0, 28), "Unable to read SETTINGS.VFO!");
    EXPECT_EQ(session->row_text(3).substr(0, 72),
              "Changes will not be saved! SETTINGS.VFO: unreadable (not a regular file)");
    session->send("x");
    EXPECT_TRUE(session->wait_for_text(kTitle));
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), 1);
    if (writer >= 0) ::close(writer);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  }
}

TEST_F(Program, BadArgumentsExitWith2AndWriteNothing) {
  TerminalSession::Options options;
  options.directory = dir_.path();
  options.args = {"--bogus"};
  TerminalSession session(options);
  EXPECT_EQ(session.wait_exit(), 2);
  EXPECT_NE(session.raw_output().find("--bogus"), std::string::npos);
  EXPECT_EQ(read_text_file(dir_.file("SETTINGS.VFO")), "");
}

// No descriptor left when the terminal's description is to be read (only
// the terminal's three open, the limit at 4, the trace holding the last
// one): the message says so, not that the terminal type is unknown.
TEST_F(Program, NoDescriptorLeftForTheTerminalDescriptionIsSaidSo) {
  if (program_emulated()) GTEST_SKIP() << "the emulator needs descriptors of its own";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' run-time needs descriptors of its own";
#endif
  TerminalSession::Options options;
  options.directory = dir_.path();
  options.prefix = {"bash", "-c",
                    "i=3; while [ $i -lt 256 ]; do eval \"exec $i>&-\"; i=$((i + 1)); done; "
                    "ulimit -n 4 && exec \"$0\" \"$@\""};
  options.args = {"--port=sim", "--trace=" + dir_.file("trace.txt")};
  options.term = "xterm";
  TerminalSession session(options);
  EXPECT_EQ(session.wait_exit(), 2);
  const std::string& said = session.raw_output();
  EXPECT_EQ(said.find("unknown terminal type"), std::string::npos) << said;
  EXPECT_NE(said.find("Too many open files"), std::string::npos) << said;
}

// One session on each terminal type the console is measured on, through
// that type's own terminfo entry both ways: the keys it sends, and whatever
// the program writes, decoded by the emulator. Where the type has no
// colours, the red line is in reverse video and bright text is bold.
class ProgramOnTerminal : public testing::TestWithParam<const char*> {
 protected:
  bool mono() const { return std::string(GetParam()) == "vt100"; }

  // The colours of one cell; fg -1 for a blank, whose foreground is unseen.
  void expect_look(const TerminalSession& s, int column, int row, int fg, int bg) {
    SCOPED_TRACE("column " + std::to_string(column) + " row " + std::to_string(row));
    if (mono()) {
      EXPECT_EQ(s.reverse(column, row), bg != kBlue);
      if (fg >= 0) {
        EXPECT_EQ(s.bold(column, row), fg >= 8);
      }
    } else {
      EXPECT_EQ(s.background(column, row), bg);
      if (fg >= 0) {
        EXPECT_EQ(s.foreground(column, row), fg);
      }
    }
  }

  // Every cell of a rows x columns terminal is blue, but for the red line
  // of the VFO in `red_row` (0: none), columns 2..23, and a notice of
  // `notice_length` characters at the start of the last row.
  void expect_backgrounds(const TerminalSession& s, int red_row, int rows = 25,
                          int columns = 80, int notice_length = 0) {
    int wrong = 0;
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        const bool red = (row == red_row && column >= 2 && column <= 23) ||
                         (row == rows && column <= notice_length);
        const bool right = mono() ? s.reverse(column, row) == red
                                  : s.background(column, row) == (red ? kRed : kBlue);
        if (!right && wrong++ < 5) {
          ADD_FAILURE() << "background of column " << column << " row " << row << "\n"
                        << s.screen_text();
        }
      }
    }
  }

  std::string key(const char* capability) {
    const std::string bytes = terminal_key(GetParam(), capability);
    EXPECT_FALSE(bytes.empty()) << capability;
    return bytes;
  }

  ScratchDirectory dir_;
};

TEST_P(ProgramOnTerminal, SessionShowsEveryScreenExactly) {
  put_file(dir_.file("SETTINGS.VFO"), bytes_of(default_settings()));
  TerminalSession::Options options;
  options.directory = dir_.path();
  options.args = {"--port=sim"};
  options.term = GetParam();
  TerminalSession session(options);
  const std::string right = key("kcuf1"), f1 = key("kf1"), f10 = key("kf10");
  const bool can_hide_cursor = !mono();  // vt100 has no civis

  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.settle();
  EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =    0.000 kHz ");
  EXPECT_EQ(session.row_text(3).substr(1, 22), " VFO B =  135.700 kHz ");
  EXPECT_EQ(session.row_text(12).substr(2, 36), "[F] DDS clock frequency = 25.000000 ");
  expect_backgrounds(session, 2);
  expect_look(session, 3, 2, kWhite, kRed);
  expect_look(session, 3, 3, kLightGrey, kBlue);
  expect_look(session, 3, 12, kLightGrey, kBlue);
  expect_look(session, 29, 12, kLightGreen, kBlue);
  expect_look(session, 3, 24, kCyan, kBlue);
  if (can_hide_cursor) {
    EXPECT_FALSE(session.cursor_visible());
  }

  for (int i = 0; i < 3; ++i) {
    session.send(right);
    session.settle(100);
  }
  EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =    0.003 kHz ");
  expect_look(session, 20, 2, kWhite, kRed);
  expect_backgrounds(session, 2);

  session.send(f1);
  ASSERT_TRUE(session.wait_for_text("Enter new multiplier for VFO A: "));
  session.send("2");
  session.settle();
  EXPECT_TRUE(session.cursor_visible());
  EXPECT_EQ(session.cursor_row(), 22);
  EXPECT_EQ(session.cursor_column(), 36);
  expect_look(session, 3, 22, kYellow, kBlue);
  expect_look(session, 35, 22, kYellow, kBlue);
  session.send(keys::kEnter);
  session.settle();
  EXPECT_EQ(session.row_text(7).substr(2, 25), "[F1] Multiplier A = 2.00 ");
  EXPECT_EQ(session.row_text(22), std::string(80, ' '));
  expect_look(session, 3, 7, kLightGrey, kBlue);
  expect_look(session, 8, 7, kLightGreen, kBlue);
  if (can_hide_cursor) {
    EXPECT_FALSE(session.cursor_visible());
  }
  expect_backgrounds(session, 2);

  session.send(f10);
  ASSERT_TRUE(session.wait_for_text("PRINTER PORT - AD9832/AD9835 CONNECTION:"));
  session.settle();
  EXPECT_EQ(session.row_text(24).substr(0, 23), "Hit any key for more...");
  expect_backgrounds(session, 0);
  session.send("x");
  ASSERT_TRUE(session.wait_for_text("MULTIPLIER AND OFFSET:"));
  session.send("x");
  ASSERT_TRUE(session.wait_for_text("VFO SELECTION:"));
  session.settle();
  expect_backgrounds(session, 0);
  session.send("x");
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.settle();
  EXPECT_EQ(session.row_text(2).substr(1, 22), " VFO A =    0.003 kHz ");
  EXPECT_EQ(session.row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  expect_backgrounds(session, 2);
  expect_look(session, 3, 24, kCyan, kBlue);

  session.send("b");
  session.settle();
  expect_backgrounds(session, 3);
  expect_look(session, 3, 2, kLightGrey, kBlue);
  expect_look(session, 3, 3, kWhite, kRed);

  session.resize(30, 100);
  session.settle();
  EXPECT_EQ(session.row_text(3).substr(1, 22), " VFO B =  135.700 kHz ");
  EXPECT_EQ(session.row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  expect_backgrounds(session, 3, 30, 100);
  expect_look(session, 3, 24, kCyan, kBlue);
  session.resize(20, 60);
  session.settle();
  EXPECT_EQ(session.row_text(3).substr(1, 22), " VFO B =  135.700 kHz ");
  const std::string notice = "Terminal too small: 60 x 20, needs 80 x 24";
  EXPECT_EQ(session.row_text(20), notice + std::string(60 - notice.size(), ' '));
  expect_look(session, 1, 20, kWhite, kRed);
  expect_backgrounds(session, 3, 20, 60, static_cast<int>(notice.size()));
  // The notice stays over what the program draws meanwhile.
  session.send(right);
  session.settle();
  EXPECT_EQ(session.row_text(3).substr(1, 22), " VFO B =  135.701 kHz ");
  EXPECT_EQ(session.row_text(20).substr(0, notice.size()), notice);
  session.resize(25, 80);
  session.settle();
  EXPECT_EQ(session.screen_text().find("Terminal too small"), std::string::npos);
  session.send(right);
  session.settle();
  EXPECT_EQ(session.row_text(3).substr(1, 22), " VFO B =  135.702 kHz ");
  EXPECT_EQ(session.row_text(24).substr(2, sizeof kTitle - 1), kTitle);
  expect_backgrounds(session, 3);
  expect_look(session, 19, 3, kWhite, kRed);

  session.send(keys::kEsc);
  ASSERT_EQ(session.wait_exit(), 0);
  // The sign-off is in the terminal's own colours, with the cursor back.
  const std::string text = session.screen_text();
  const auto at = text.find("73 de Kaspo");
  ASSERT_NE(at, std::string::npos) << text;
  const int row = static_cast<int>(at / 81) + 1, column = static_cast<int>(at % 81) + 1;
  for (int c = column; c < column + 11; ++c) {
    EXPECT_EQ(session.background(c, row), -1);
    EXPECT_EQ(session.foreground(c, row), -1);
    EXPECT_FALSE(session.bold(c, row));
    EXPECT_FALSE(session.reverse(c, row));
  }
  EXPECT_TRUE(session.cursor_visible());
  const termios now = session.modes();
  EXPECT_EQ(now.c_lflag & (ICANON | ECHO), session.initial_modes().c_lflag & (ICANON | ECHO));
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, ProgramOnTerminal,
                         testing::Values("xterm-256color", "screen", "tmux-256color", "linux",
                                         "vt100"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace ddsvfo::e2e
