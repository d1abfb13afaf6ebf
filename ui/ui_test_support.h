// SPDX-License-Identifier: GPL-3.0-or-later
// What the screen tests share: a fixture with the in-memory console, a
// station at the default settings and its link on the recording port, and the
// screen read back the way an operator sees it, as text and colour codes.
#ifndef DDSVFO_UI_UI_TEST_SUPPORT_H_
#define DDSVFO_UI_UI_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/port_io.h"
#include "port/recording_port.h"
#include "ui/main_screen.h"
#include "ui/prompts.h"

namespace ddsvfo {

// One code per cell. On blue: '.' white (the colour of a cleared cell),
// 'l' light grey, 'g' light green, 'c' cyan, 'y' yellow, 'r' light red. On
// red: 'R' white.
// Anything else is '?'.
inline char colour_code(const Cell& cell) {
  if (cell.bg == kRed) return cell.fg == kWhite ? 'R' : '?';
  if (cell.bg != kBlue) return '?';
  switch (cell.fg) {
    case kWhite: return '.';
    case kLightGrey: return 'l';
    case kLightGreen: return 'g';
    case kCyan: return 'c';
    case kYellow: return 'y';
    case kLightRed: return 'r';
    default: return '?';
  }
}

// The main screen's static frame alone, as it stands right after a clear.
inline std::vector<std::string> static_frame_text() {
  std::vector<std::string> rows(kScreenRows);
  rows[2 - 1] = "                           [ Use A,B,C,D or Up/Down to select VFO ]";
  rows[4 - 1] = "                           [ Use Right/Left, Shift-Right/Left, Insert/Delete,]";
  rows[5 - 1] = "                           [ Home/End and PgUp/PgDn for 1 Hz to 10 kHz steps ]";
  rows[19 - 1] = "  [F10] for help";
  rows[20 - 1] = "  [ESC] to exit";
  rows[24 - 1] = "  AD9832/AD9835 VFO by Quorin (v1.1)";
  return rows;
}

// The state the main loop starts in: defaults and their derived values, the
// ports reached through the recorder, and a screen cleared to white on blue
// with the cursor hidden.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = default_settings();
    station.update_derived_values();
    restart_screen();
  }

  // Starts again from a fresh screen, as if the program had just started.
  void restart_screen() {
    front.attach(&console);
    front.set_background(kBlue);
    front.set_foreground(kWhite);
    front.clear();
    front.cursor_hidden();
  }

  // Row `row` (1-based) without its trailing blanks.
  std::string screen_row(int row) { return front.screen().trimmed_row_text(row); }

  // The colour codes of row `row` without the trailing cleared cells.
  std::string screen_colours(int row) {
    std::string codes;
    for (int column = 1; column <= kScreenColumns; ++column) {
      codes += colour_code(front.screen().cell(column, row));
    }
    codes.erase(codes.find_last_not_of('.') + 1);
    return codes;
  }

  // No cell anywhere has a background other than blue.
  bool background_all_blue() {
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (front.screen().cell(column, row).bg != kBlue) return false;
      }
    }
    return true;
  }

  // All 25 rows, trimmed.
  std::vector<std::string> screen_text() {
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row) rows.push_back(screen_row(row));
    return rows;
  }

  MemoryConsole console;
  Console front{&console};  // the console services over it
  RecordingPort port;
  Station station;
  VfoSettings& settings = station.settings;
  PortIo io{&port};
  DdsLink link{station, io};
  ddsvfo::MainScreen main_screen{front, station, io};
  ddsvfo::Prompts prompts{station, link, main_screen};
};

}  // namespace ddsvfo

#endif  // DDSVFO_UI_UI_TEST_SUPPORT_H_
