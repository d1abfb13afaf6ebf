// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "console/scan_codes.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"
#include "port/fake_sys_calls.h"
#include "port/port_io.h"
#include "port/port_ppdev.h"
#include "port/recording_port.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

constexpr std::uint8_t kEsc = 27;

using namespace scan_code;

// Drives main_loop with scripted keys over the in-memory console and the
// recording port, from the default settings with the DDS initialised.
class MainLoop : public testing::Test {
 protected:
  void SetUp() override {
    settings = default_settings();
    settings.slowdown = 0;
    link_.initialise();
    port_.data.clear();
    port_.selected.clear();
  }

  // Runs the loop until the scripted Esc.
  void run() {
    console_.push_char(kEsc);
    EXPECT_EQ(loop_.run(), 0);
  }

  int frequency_loads() const { return static_cast<int>(port_.data.size()) / kWritesPerLoad; }

  MemoryConsole console_;
  Console front_{&console_};  // the console services over it
  RecordingPort port_;
  Station station_;
  VfoSettings& settings = station_.settings;
  PortIo io_{&port_};
  DdsLink link_{station_, io_};
  ddsvfo::MainLoop loop_{front_, station_, link_, io_};
};

TEST_F(MainLoop, TuningStepsActOnTheSelectedVfo) {
  struct Case {
    std::uint8_t scan;
    bool shift;
    std::int32_t delta;
  } cases[] = {
      {kRight, false, 1},       {kRight, true, 10},      {kLeft, false, -1},
      {kLeft, true, -10},       {kInsert, false, 100},   {kDelete, false, -100},
      {kHome, false, 1000},     {kEnd, false, -1000},    {kPageUp, false, 10000},
      {kPageDown, false, -10000}, {kInsert, true, 100},  // Shift counts for arrows only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scan 0x" << std::hex << int{c.scan} << " shift " << c.shift);
    settings = default_settings();
    settings.selected_vfo = 1;
    settings.frequency[1] = 500'000;
    console_.push_extended(c.scan, c.shift);
    run();
    EXPECT_EQ(settings.frequency[1], 500'000 + c.delta);
    EXPECT_EQ(settings.frequency[0], 0);
    EXPECT_EQ(settings.frequency[2], 136'500);
  }
}

TEST_F(MainLoop, StepsBelowZeroAreClampedBeforeTheNextKey) {
  settings.frequency[0] = 500;
  console_.push_extended(kEnd);
  console_.push_extended(kLeft);
  run();
  EXPECT_EQ(settings.frequency[0], 0);
}

TEST_F(MainLoop, StepPastTheTopWrapsAndIsClampedToZero) {
  settings.dds_clock = Extended(500'000'000);
  link_.initialise();
  settings.multiplier[0] = Extended::decimal("0.01");
  settings.frequency[0] = 2'147'483'000;
  console_.push_extended(kHome);
  run();
  EXPECT_EQ(settings.frequency[0], 0);
}

TEST_F(MainLoop, VfoSelection) {
  struct Case {
    std::uint8_t start;
    std::vector<int> keys;  // positive: a character; negative: an extended key
    std::uint8_t selected;
  } cases[] = {
      {0, {-kUp}, 3},  {3, {-kDown}, 0}, {1, {-kUp, -kUp}, 3}, {0, {'c'}, 2},
      {0, {'D'}, 3},   {3, {'a'}, 0},    {0, {'b', -kDown}, 2},
  };
  for (const Case& c : cases) {
    settings.selected_vfo = c.start;
    for (int k : c.keys) {
      if (k < 0) {
        console_.push_extended(static_cast<std::uint8_t>(-k));
      } else {
        console_.push_char(static_cast<std::uint8_t>(k));
      }
    }
    run();
    EXPECT_EQ(settings.selected_vfo, c.selected) << "from " << int{c.start};
  }
}

TEST_F(MainLoop, ScanCodesNeverMatchPlainKeys) {
  // F7's scan code is 0x41, the code of 'A': it opens VFO C's offset prompt,
  // answered here with an empty line, and selects nothing.
  static_assert(kF7 == 'A');
  settings.selected_vfo = 2;
  console_.push_extended(kF7);
  console_.push_char(13);
  run();
  EXPECT_EQ(settings.selected_vfo, 2);
}

TEST_F(MainLoop, DigitsAndThePointEnterTheSelectedVfosFrequency) {
  for (char key : std::string("0123456789.")) {
    SCOPED_TRACE(key);
    settings = default_settings();
    settings.slowdown = 0;
    settings.selected_vfo = 2;
    port_.data.clear();
    console_.push_char(static_cast<std::uint8_t>(key));
    console_.push_char(13);  // the key alone: that many kHz, or 0 for "."
    run();
    EXPECT_EQ(settings.frequency[2], key == '.' ? 0 : (key - '0') * 1000);
    EXPECT_EQ(settings.frequency[1], 135'700);
    EXPECT_EQ(frequency_loads(), 2);
  }
  // The rest of the entry follows the key that opened the prompt.
  console_.push_text("7074.5\r");
  run();
  EXPECT_EQ(settings.frequency[2], 7'074'500);
}

TEST_F(MainLoop, PortKeyCyclesAndReinitialisesEveryTime) {
  settings.port_number = 2;
  console_.push_text("ppp");
  run();
  EXPECT_EQ(settings.port_number, 2);
  EXPECT_EQ(port_.selected, (std::vector<std::uint16_t>{0x3BC, 0x278, 0x378}));
}

// The main screen says how the bytes go out, and says it anew after every
// P: ppdev over a proc tree with ports at 0x378 and 0x278 only.
TEST_F(MainLoop, PortLineFollowsThePKey) {
  const ScratchDirectory scratch;
  const std::string proc = scratch.path().string();
  write_text_file(proc + "/sys/dev/parport/parport0/base-addr", "888\t0\n");
  write_text_file(proc + "/sys/dev/parport/parport1/base-addr", "632\t0\n");
  FakeSysCalls sys;
  PpdevPort ppdev(sys, proc, "");
  io_.attach(&ppdev);
  link_.initialise();

  std::vector<std::string> lines;  // row 21 at every wait
  console_.on_idle = [&] {
    lines.push_back(front_.screen().trimmed_row_text(21));
    console_.push_char(lines.size() < 4 ? 'p' : kEsc);
  };
  EXPECT_EQ(loop_.run(), 0);
  io_.attach(&port_);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "  /dev/parport0 (ppdev)",
                       "  not available: no /dev/parport device at 0x3BC",
                       "  /dev/parport1 (ppdev)",
                       "  /dev/parport0 (ppdev)",
                   }));
}

TEST_F(MainLoop, VTogglesTheSelectionMode) {
  console_.push_char('v');
  run();
  EXPECT_TRUE(settings.external_select);
  console_.push_char('V');
  console_.push_char('v');
  console_.push_char('V');
  run();
  EXPECT_TRUE(settings.external_select == false);
}

TEST_F(MainLoop, EveryKeyButEscCausesOnePassAndOneLoad) {
  console_.push_extended(kF9);
  console_.push_char(0);     // a lone 0 with nothing after it
  console_.push_extended(kUnmapped);  // Alt+A, as the terminal delivers it
  console_.push_char('x');
  console_.push_char('a');   // VFO A again: no change, still a pass
  run();
  EXPECT_EQ(frequency_loads(), 1 + 5);
  EXPECT_EQ(settings.selected_vfo, 0);
}

// The terminal is shown a key's change before the load begins; of keys
// typed ahead only the last one's screen is shown.
TEST_F(MainLoop, TheScreenIsShownBeforeTheLoadUnlessAKeyIsWaiting) {
  struct AtLoad {
    std::string model, shown;  // VFO A's line
  };
  std::vector<AtLoad> loads;
  port_.on_write = [&] {
    if (port_.data.size() % kWritesPerLoad != 1) return;  // a load's first write
    loads.push_back({front_.screen().row_text(2).substr(1, 21),
                     console_.presented().row_text(2).substr(1, 21)});
  };
  int idle = 0;
  console_.on_idle = [&] {
    if (++idle == 1) {
      console_.push_extended(kRight);
    } else if (idle == 2) {
      console_.push_extended(kRight);
      console_.push_extended(kRight);
    } else {
      console_.push_char(kEsc);
    }
  };
  EXPECT_EQ(loop_.run(), 0);
  ASSERT_EQ(loads.size(), 4u);
  EXPECT_EQ(loads[1].model, " VFO A =    0.001 kHz");
  EXPECT_EQ(loads[1].shown, loads[1].model);
  EXPECT_EQ(loads[2].model, " VFO A =    0.002 kHz");
  EXPECT_EQ(loads[2].shown, " VFO A =    0.001 kHz");  // the next key was waiting
  EXPECT_EQ(loads[3].shown, " VFO A =    0.003 kHz");
}

TEST_F(MainLoop, EscLeavesWithTheCursorNormalAndTheScreenCleared) {
  run();
  EXPECT_TRUE(front_.screen().cursor_visible());
  EXPECT_EQ(front_.screen().row_text(24), std::string(80, ' '));
  EXPECT_EQ(front_.screen().cursor_row(), 1);
  EXPECT_EQ(frequency_loads(), 1);
}

TEST_F(MainLoop, ExternalPinsSelectWithoutAKey) {
  settings.external_select = true;
  port_.status = 0x20;  // pin 12 high, pin 13 low: VFO C
  console_.on_idle = [this] {
    if (settings.selected_vfo == 2) console_.push_char(kEsc);
  };
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(settings.selected_vfo, 2);
  EXPECT_EQ(frequency_loads(), 2);
}

TEST_F(MainLoop, ExternalModeKeyWinsForOnePassThenThePinsAgain) {
  settings.external_select = true;
  port_.status = 0x00;  // VFO A
  std::vector<int> loaded;  // the VFO selected whenever the pins are read
  port_.on_status_read = [&] { loaded.push_back(settings.selected_vfo); };
  console_.push_char('b');
  console_.on_idle = [this] { console_.push_char(kEsc); };
  EXPECT_EQ(loop_.run(), 0);
  // The key is handled before the pins are looked at; B lasts one pass.
  ASSERT_GE(loaded.size(), 2u);
  EXPECT_EQ(loaded[0], 1);
  EXPECT_EQ(loaded[1], 0);
  EXPECT_EQ(settings.selected_vfo, 0);
  EXPECT_EQ(port_.status_reads, 2);
}

TEST_F(MainLoop, EachPinChangeIsOneEventWithOnePass) {
  settings.external_select = true;
  port_.status = 0x00;  // VFO A, as selected
  // One change of the pins per idle wait: C, then D, then nothing new, then
  // the operator's Esc.
  const std::vector<std::uint8_t> statuses = {0x20, 0x30, 0x30};
  std::size_t idle = 0;
  std::vector<int> selected_at_reads;
  port_.on_status_read = [&] { selected_at_reads.push_back(settings.selected_vfo); };
  console_.on_idle = [&] {
    if (idle < statuses.size()) {
      port_.status = statuses[idle++];
    } else {
      console_.push_char(kEsc);
    }
  };
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(frequency_loads(), 1 + 2);
  EXPECT_EQ(settings.selected_vfo, 3);
  // The VFO selected at each read of the pins: A (same pins: wait), A (the
  // pins say C: an event), C (wait), C (D: an event), D (wait), D (wait,
  // then Esc).
  EXPECT_EQ(selected_at_reads, (std::vector<int>{0, 0, 2, 2, 3, 3}));
}

// SIGHUP or SIGTERM ends the loop as Esc does (cursor normal, screen
// cleared, no pass after it), before any key typed ahead, and names itself.
TEST_F(MainLoop, TerminationEndsTheLoopBeforeKeysTypedAhead) {
  struct Case {
    int signal_number;
    bool while_waiting;  // else already there before the first wait
  } const kCases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal_number << " waiting " << c.while_waiting);
    MemoryConsole console;
    front_.attach(&console);
    settings = default_settings();
    port_.data.clear();
    if (c.while_waiting) {
      console.on_idle = [&] {
        console.send_signal(c.signal_number);
        console.push_text("bc");
      };
    } else {
      console.push_text("bc");
      console.send_signal(c.signal_number);
    }
    EXPECT_EQ(loop_.run(), c.signal_number);
    EXPECT_EQ(settings.selected_vfo, 0);
    EXPECT_EQ(frequency_loads(), 1);
    EXPECT_TRUE(front_.screen().cursor_visible());
    EXPECT_EQ(front_.screen().trimmed_row_text(24), "");
  }
  front_.attach(&console_);
}

// A stop and continue is dealt with inside the wait: the terminal is resumed
// and repainted, and no pass follows.
TEST_F(MainLoop, ContinueResumesTheTerminalWithoutAPass) {
  int idle = 0;
  console_.on_idle = [&] {
    if (idle++ == 0) {
      console_.send_signal(SIGCONT);
    } else {
      console_.push_char(kEsc);
    }
  };
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(console_.resumes(), 1);
  EXPECT_EQ(frequency_loads(), 1);
}

// In external mode the pins are polled only while the port is available:
// an unavailable one reads as nothing connected until a selection reaches
// it again, so the wait has no timeout then.
TEST_F(MainLoop, ExternalModePollsOnlyWhileThePortIsAvailable) {
  settings.external_select = true;
  settings.selected_vfo = 3;  // what nothing connected selects
  port_.reachable = false;
  std::vector<int> timeouts;  // of the waits that found nothing
  console_.on_idle = [&] {
    timeouts.push_back(console_.last_timeout_ms());
    if (timeouts.size() == 1) {
      port_.reachable = true;  // found again by the P key's selection
      console_.push_char('p');
    } else {
      console_.push_char(kEsc);
    }
  };
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(timeouts, (std::vector<int>{-1, kSelectPinPollMs}));
}

// The pins are read again every millisecond while no key comes, as the
// manual page and BENCHMARKS.md say (the idle figures of external mode rest
// on it): each wait in external mode times out after 1 ms, and each is
// followed by one read of the pins.
// A port that signals its pins' changes: the wait sleeps without a timeout
// until the descriptor is ready, and the pins are read after the change was
// taken; modal waits do not watch it.
TEST_F(MainLoop, ExternalModeSleepsUntilThePortSignalsAChange) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK), 0);
  port_.change_descriptor = pipe_ends[0];
  settings.external_select = true;
  port_.status = 0x00;  // VFO A, as selected
  std::vector<int> timeouts;
  console_.on_idle = [&] {
    timeouts.push_back(console_.last_timeout_ms());
    if (timeouts.size() == 1) {
      port_.status = 0x20;  // VFO C, and the edge announced
      ASSERT_EQ(write(pipe_ends[1], "e", 1), 1);
    } else {
      console_.push_char(kEsc);
    }
  };
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(timeouts, std::vector<int>(2, -1));
  EXPECT_EQ(settings.selected_vfo, 2);
  EXPECT_EQ(port_.changes_taken, 1);
  char byte;
  EXPECT_EQ(read(pipe_ends[0], &byte, 1), -1);  // taken
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST_F(MainLoop, ExternalModeReadsThePinsAgainEveryMillisecond) {
  settings.external_select = true;
  port_.status = 0x00;  // VFO A, as selected: nothing changes
  std::vector<int> timeouts;
  console_.on_idle = [&] {
    timeouts.push_back(console_.last_timeout_ms());
    if (timeouts.size() == 5) console_.push_char(kEsc);
  };
  EXPECT_EQ(loop_.run(), 0);
  EXPECT_EQ(timeouts, std::vector<int>(5, 1));
  // Before the first wait, then after each but the last, which brought Esc.
  EXPECT_EQ(port_.status_reads, 1 + 4);
}

TEST_F(MainLoop, KeyboardModeNeverReadsThePins) {
  console_.push_text("abcd");
  run();
  EXPECT_EQ(port_.status_reads, 0);
}

}  // namespace
}  // namespace ddsvfo
