// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/number_format.h"
#include "core/settings.h"
#include "core/station.h"
#include "ui/ui_test_support.h"

namespace ddsvfo {
namespace {

using ::testing::ElementsAreArray;

class MainScreen : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    port.description = "/dev/parport0 (ppdev)";
  }
  // What the main loop does after a clear: the frame, then the first pass's panel.
  void draw_main_screen() {
    main_screen.draw_static();
    main_screen.draw_values();
  }
};

// Text of each row and the colour code of each cell (see colour_code), with
// trailing blanks and trailing cleared cells left off.
using Row = std::pair<std::string, std::string>;

const Row kDefaultScreen[kScreenRows] = {
    {"",
     ""},
    {"  VFO A =    0.000 kHz     [ Use A,B,C,D or Up/Down to select VFO ]",
     ".RRRRRRRRRRRRRRRRRRRRRR....llllllllllllllllllllllllllllllllllllllll"},
    {"  VFO B =  135.700 kHz",
     ".llllllllllllllllllllll"},
    {"  VFO C =  136.500 kHz     [ Use Right/Left, Shift-Right/Left, Insert/Delete,]",
     ".llllllllllllllllllllll....lllllllllllllllllllllllllllllllllllllllllllllllllll"},
    {"  VFO D =  137.000 kHz     [ Home/End and PgUp/PgDn for 1 Hz to 10 kHz steps ]",
     ".llllllllllllllllllllll....lllllllllllllllllllllllllllllllllllllllllllllllllll"},
    {"",
     ""},
    {"  [F1] Multiplier A = 1.00   [F5] Offset A = 0.000 kHz",
     "..lllllgggggggggggggggggggg..lllllggggggggggggggggggggg"},
    {"  [F2] Multiplier B = 1.00   [F6] Offset B = 0.000 kHz",
     "..lllllgggggggggggggggggggg..lllllggggggggggggggggggggg"},
    {"  [F3] Multiplier C = 1.00   [F7] Offset C = 0.000 kHz",
     "..lllllgggggggggggggggggggg..lllllggggggggggggggggggggg"},
    {"  [F4] Multiplier D = 1.00   [F8] Offset D = 0.000 kHz",
     "..lllllgggggggggggggggggggg..lllllggggggggggggggggggggg"},
    {"",
     ""},
    {"  [F] DDS clock frequency = 25.000000 MHz",
     "..llllgggggggggggggggggggggggggggggggggggg"},
    {"  [S] Port pin slowdown   = 1000",
     "..llllgggggggggggggggggggggggggg"},
    {"  [I] Bit inversion mask  = 0xFF",
     "..llllgggggggggggggggggggggggggg"},
    {"  [P] Printer port number = 2 (0x378)",
     "..llllggggggggggggggggggggggggggggggg"},
    {"  [V] VFO selection: KEYBOARD",
     "..llllggggggggggggggggggggggg"},
    // What the chip makes of VFO A; the grey runs to the end of the row.
    {"  DDS output 0.000000 MHz",
     ".." + std::string(78, 'l')},
    {"",
     ""},
    {"  [F10] for help",
     "..llllllllllllll"},
    {"  [ESC] to exit",
     "..lllllllllllll"},
    // The port line's grey runs to the end of the row.
    {"  /dev/parport0 (ppdev)",
     ".." + std::string(78, 'l')},
    {"",
     ""},
    {"",
     ""},
    {"  AD9832/AD9835 VFO by Quorin (v1.1)",
     "..cccccccccccccccccccccccccccccccccc"},
    {"",
     ""},
};

TEST_F(MainScreen, DefaultSettingsShowEveryTextInItsPlaceAndColour) {
  draw_main_screen();

  std::vector<Row> seen;
  for (int row = 1; row <= kScreenRows; ++row) seen.emplace_back(screen_row(row), screen_colours(row));
  EXPECT_THAT(seen, ElementsAreArray(kDefaultScreen));
}

TEST_F(MainScreen, FormatsEachValueAsTheTableSays) {
  struct Case {
    const char* what;
    void (*change)(VfoSettings&);
    int row;
    const char* text;
  } const kCases[] = {
      {"frequency 0", [](VfoSettings& s) { s.frequency[0] = 0; }, 2,
       "  VFO A =    0.000 kHz     [ Use A,B,C,D or Up/Down to select VFO ]"},
      {"frequency 12,499,999 Hz needs nine characters", [](VfoSettings& s) { s.frequency[0] = 12'499'999; }, 2,
       "  VFO A = 12499.999 kHz    [ Use A,B,C,D or Up/Down to select VFO ]"},
      {"frequency 1 Hz", [](VfoSettings& s) { s.frequency[2] = 1; }, 4,
       "  VFO C =    0.001 kHz     [ Use Right/Left, Shift-Right/Left, Insert/Delete,]"},
      {"multiplier 0.01", [](VfoSettings& s) { s.multiplier[0] = Extended::decimal("0.01"); }, 7,
       "  [F1] Multiplier A = 0.01   [F5] Offset A = 0.000 kHz"},
      {"multiplier 1", [](VfoSettings& s) { s.multiplier[1] = Extended(1); }, 8,
       "  [F2] Multiplier B = 1.00   [F6] Offset B = 0.000 kHz"},
      {"multiplier 100 ends just before the offset column", [](VfoSettings& s) { s.multiplier[0] = Extended(100); }, 7,
       "  [F1] Multiplier A = 100.00 [F5] Offset A = 0.000 kHz"},
      {"offset 0", [](VfoSettings& s) { s.offset[3] = Extended(0); }, 10,
       "  [F4] Multiplier D = 1.00   [F8] Offset D = 0.000 kHz"},
      {"offset -1e9 Hz", [](VfoSettings& s) { s.offset[0] = Extended(-1'000'000'000); }, 7,
       "  [F1] Multiplier A = 1.00   [F5] Offset A = -1000000.000 kHz"},
      {"offset 12.5 kHz", [](VfoSettings& s) { s.offset[1] = Extended(12'500); }, 8,
       "  [F2] Multiplier B = 1.00   [F6] Offset B = 12.500 kHz"},
      {"clock 1 MHz", [](VfoSettings& s) { s.dds_clock = Extended(1'000'000); }, 12,
       "  [F] DDS clock frequency =  1.000000 MHz"},
      {"clock 25 MHz", [](VfoSettings& s) { s.dds_clock = Extended(25'000'000); }, 12,
       "  [F] DDS clock frequency = 25.000000 MHz"},
      {"clock 500 MHz", [](VfoSettings& s) { s.dds_clock = Extended(500'000'000); }, 12,
       "  [F] DDS clock frequency = 500.000000 MHz"},
      {"slowdown 0", [](VfoSettings& s) { s.slowdown = 0; }, 13,
       "  [S] Port pin slowdown   = 0"},
      {"slowdown 65535 is unsigned", [](VfoSettings& s) { s.slowdown = 65535; }, 13,
       "  [S] Port pin slowdown   = 65535"},
      {"mask 0", [](VfoSettings& s) { s.inversion_mask = 0; }, 14,
       "  [I] Bit inversion mask  = 0x00"},
      {"mask 10", [](VfoSettings& s) { s.inversion_mask = 10; }, 14,
       "  [I] Bit inversion mask  = 0x0A"},
      {"mask 255", [](VfoSettings& s) { s.inversion_mask = 255; }, 14,
       "  [I] Bit inversion mask  = 0xFF"},
      {"port 1", [](VfoSettings& s) { s.port_number = 1; }, 15,
       "  [P] Printer port number = 1 (0x278)"},
      {"port 2", [](VfoSettings& s) { s.port_number = 2; }, 15,
       "  [P] Printer port number = 2 (0x378)"},
      {"port 3", [](VfoSettings& s) { s.port_number = 3; }, 15,
       "  [P] Printer port number = 3 (0x3BC)"},
      {"keyboard selection", [](VfoSettings& s) { s.external_select = false; }, 16,
       "  [V] VFO selection: KEYBOARD"},
      {"external selection", [](VfoSettings& s) { s.external_select = true; }, 16,
       "  [V] VFO selection: EXTERNAL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    settings = default_settings();
    c.change(settings);
    restart_screen();
    draw_main_screen();
    EXPECT_EQ(screen_row(c.row), c.text);
  }
}

// The panel writes a frequency from its integer; the table defines the text
// as frequency / 1000 + 0.0001 in extended precision, three decimals in
// eight characters. Both must agree on every frequency, negative ones (a
// damaged record can leave them after the clamp) included.
TEST_F(MainScreen, FrequencyTextIsTheTablesExtendedFormula) {
  std::vector<std::int32_t> frequencies = {
      0, 1, 9, 10, 99, 999, 1000, 1001, 9999, 99'999, 135'700, 999'999, 9'999'999,
      12'499'999, 99'999'999, INT32_MAX, -1, -9, -999, -1000, -1001, -875'000,
      -9'999'999, -99'999'999, INT32_MIN, INT32_MIN + 1};
  std::uint32_t spread = 12345;  // and a few thousand more over the whole range
  for (int i = 0; i < 4000; ++i) {
    spread = spread * 1664525u + 1013904223u;
    frequencies.push_back(static_cast<std::int32_t>(spread));
  }
  const Extended nudge = Extended::decimal("0.0001");
  draw_main_screen();
  for (const std::int32_t hertz : frequencies) {
    settings.frequency[3] = hertz;
    main_screen.draw_values();
    const std::string text = format_fixed(Extended(hertz) / Extended(1000) + nudge, 8, 3);
    ASSERT_EQ(front.screen().row_text(5).substr(10, text.size()), text) << hertz << " Hz";
  }
}

// Row 17: what the chip makes of the selected VFO, the word times the clock
// / 2^32 to the hertz, in grey; white on red where the chip is stopped or a
// VFO can tune no frequency. The grey runs to the end of the row.
TEST_F(MainScreen, OutputRowShowsWhatTheChipMakes) {
  struct Case {
    const char* what;
    void (*change)(VfoSettings&);
    const char* grey;  // the text in grey, then
    const char* red;   // the text in white on red
  } const kCases[] = {
      {"VFO A at 0 Hz", [](VfoSettings&) {}, "DDS output 0.000000 MHz", ""},
      {"VFO A at 7074 kHz", [](VfoSettings& s) { s.frequency[0] = 7'074'000; }, "DDS output 7.074000 MHz", ""},
      // Word 23,450,521 makes 136,500.0004 Hz.
      {"VFO C selected", [](VfoSettings& s) { s.selected_vfo = 2; }, "DDS output 0.136500 MHz", ""},
      {"the ceiling itself", [](VfoSettings& s) { s.frequency[0] = 12'499'999; }, "DDS output 12.499999 MHz", ""},
      {"output x 4 after an offset", [](VfoSettings& s) {
         s.frequency[0] = 1'000'000;
         s.offset[0] = Extended(-500'000);
         s.multiplier[0] = Extended(4);
       }, "DDS output 2.000000 MHz", ""},
      // Word -171,799 makes -999.9985 Hz: the chip makes its mirror, 1 kHz.
      {"negative word", [](VfoSettings& s) { s.offset[0] = Extended(-1000); }, "DDS output 0.001000 MHz (negative word)", ""},
      {"36 MHz at x 4", [](VfoSettings& s) {
         s.offset[0] = Extended(9'000'000);
         s.multiplier[0] = Extended(4);
       }, "", "DDS output 36.000000 MHz is above 12.499999 MHz: DDS stopped"},
      {"half the clock", [](VfoSettings& s) {
         s.frequency[0] = -5'875'000;
         s.offset[0] = Extended(9'000'000);
         s.multiplier[0] = Extended(4);
       }, "", "DDS output 12.500000 MHz is above 12.499999 MHz: DDS stopped"},
      {"half a hertz above the ceiling", [](VfoSettings& s) { s.offset[0] = Extended::decimal("12499999.5"); },
       "", "DDS output 12.500000 MHz is above 12.499999 MHz: DDS stopped"},
      {"far below zero", [](VfoSettings& s) {
         s.offset[0] = Extended(-1'000'000'000);
         s.multiplier[0] = Extended(100);
       }, "", "DDS output -100000.000000 MHz is below -12.499999 MHz: DDS stopped"},
      {"just above minus the ceiling", [](VfoSettings& s) { s.offset[0] = Extended(-12'500'000); },
       "", "DDS output -12.500000 MHz is below -12.499999 MHz: DDS stopped"},
      {"minus the ceiling", [](VfoSettings& s) { s.offset[0] = Extended(-12'499'999); },
       "DDS output 12.499999 MHz (negative word)", ""},
      {"another VFO with no frequency", [](VfoSettings& s) {
         s.frequency[0] = 7'074'000;
         s.offset[1] = Extended(9'000'000);
         s.multiplier[1] = Extended(4);
       }, "DDS output 7.074000 MHz  ", "VFO B: offset x multiplier above 12.499999 MHz"},
      {"two VFOs with no frequency, and a negative word", [](VfoSettings& s) {
         s.offset[0] = Extended(-1000);
         s.offset[1] = Extended(13'000'000);
         s.offset[3] = Extended(1'000'000);
         s.multiplier[3] = Extended(100);
       }, "DDS output 0.001000 MHz (negative word)  ", "VFOs B, D: offset too high"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    settings = default_settings();
    c.change(settings);
    restart_screen();
    draw_main_screen();
    const std::string grey = c.grey, red = c.red;
    EXPECT_EQ(screen_row(17), "  " + grey + red);
    EXPECT_EQ(screen_colours(17),
              ".." + std::string(grey.size(), 'l') + std::string(red.size(), 'R') +
                  std::string(78 - grey.size() - red.size(), 'l'));
  }
}

TEST_F(MainScreen, OutputRowLeavesNothingOfALongerText) {
  settings.offset[0] = Extended(9'000'000);
  settings.multiplier[0] = Extended(4);
  draw_main_screen();
  settings.offset[0] = Extended(0);
  main_screen.draw_values();
  EXPECT_EQ(screen_row(17), "  DDS output 0.000000 MHz");
  EXPECT_EQ(screen_colours(17), ".." + std::string(78, 'l'));
}

// Every cell of the screen: red exactly on the selected line from column 2
// through its last blank, white on it; blue everywhere else.
void expect_red_exactly(const Screen& screen, int row, int first_column, int last_column) {
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.cell(column, r);
      const bool inside = r == row && column >= first_column && column <= last_column;
      SCOPED_TRACE(testing::Message() << "column " << column << ", row " << r);
      if (inside) {
        EXPECT_EQ(cell.bg, kRed);
        EXPECT_EQ(cell.fg, kWhite);
      } else {
        EXPECT_EQ(cell.bg, kBlue);
      }
    }
  }
}

TEST_F(MainScreen, RedCoversExactlyTheSelectedLineThroughItsLastBlank) {
  struct Case {
    int selected;
    std::int32_t frequency;
    int last_column;
  } const kCases[] = {
      {0, 0, 23},
      {1, 135'700, 23},
      {3, 137'000, 23},
      {2, 12'499'999, 24},  // nine digits: the line, and the red, one column longer
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "VFO " << c.selected << " at " << c.frequency << " Hz");
    settings = default_settings();
    settings.selected_vfo = static_cast<std::uint8_t>(c.selected);
    settings.frequency[c.selected] = c.frequency;
    restart_screen();
    draw_main_screen();
    expect_red_exactly(front.screen(), c.selected + 2, 2, c.last_column);
    EXPECT_EQ(front.screen().cell(c.last_column, c.selected + 2).ch, ' ');
    EXPECT_EQ(front.screen().cell(c.last_column - 1, c.selected + 2).ch, 'z');
  }
}

TEST_F(MainScreen, RedrawWithoutClearMovesTheHighlight) {
  draw_main_screen();
  settings.selected_vfo = 1;
  main_screen.draw_values();

  expect_red_exactly(front.screen(), 3, 2, 23);
  EXPECT_EQ(screen_colours(2), ".llllllllllllllllllllll....llllllllllllllllllllllllllllllllllllllll");
}

TEST_F(MainScreen, RedrawShowsEveryChangedValue) {
  // Redraws on the same screen, one value changed each time, some back to an
  // earlier value; -0 and +0 are equal numbers that show differently.
  struct Step {
    const char* what;
    void (*change)(VfoSettings& s);
    int row;
    const char* text;
  } const kSteps[] = {
      {"frequency", [](VfoSettings& s) { s.frequency[1] = 135'701; }, 3, "  VFO B =  135.701 kHz"},
      {"frequency back", [](VfoSettings& s) { s.frequency[1] = 135'700; }, 3, "  VFO B =  135.700 kHz"},
      {"offset -0", [](VfoSettings& s) { s.offset[0] = Extended::from_bits({0, 0x8000}); }, 7,
       "  [F1] Multiplier A = 1.00   [F5] Offset A = -0.000 kHz"},
      {"offset +0", [](VfoSettings& s) { s.offset[0] = Extended(0); }, 7,
       "  [F1] Multiplier A = 1.00   [F5] Offset A = 0.000 kHz"},
      {"multiplier 2.5", [](VfoSettings& s) { s.multiplier[3] = Extended::decimal("2.5"); }, 10,
       "  [F4] Multiplier D = 2.50   [F8] Offset D = 0.000 kHz"},
      {"clock 10 MHz", [](VfoSettings& s) { s.dds_clock = Extended(10'000'000); }, 12,
       "  [F] DDS clock frequency = 10.000000 MHz"},
      {"clock 25 MHz", [](VfoSettings& s) { s.dds_clock = Extended(25'000'000); }, 12,
       "  [F] DDS clock frequency = 25.000000 MHz"},
      {"mask 0x0A", [](VfoSettings& s) { s.inversion_mask = 0x0A; }, 14, "  [I] Bit inversion mask  = 0x0A"},
      {"mask 0xFF", [](VfoSettings& s) { s.inversion_mask = 0xFF; }, 14, "  [I] Bit inversion mask  = 0xFF"},
  };
  draw_main_screen();
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.change(settings);
    main_screen.draw_values();
    EXPECT_EQ(screen_row(step.row), step.text);
  }
}

// A pass writes only the lines whose content changed: a mark put over every
// other line of the panel stays until a change of that line, or a clear,
// has the line written again.
TEST_F(MainScreen, APassWritesOnlyTheLinesThatChanged) {
  draw_main_screen();
  const int panel_rows[] = {2, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 21};
  auto mark_panel = [&] {
    for (int row : panel_rows) {
      front.move_to(3, row);
      front.write_text("#");
    }
  };
  auto marked = [&] {
    std::vector<int> rows;
    for (int row : panel_rows) {
      if (front.screen().cell(3, row).ch == '#') rows.push_back(row);
    }
    return rows;
  };
  mark_panel();
  ++settings.frequency[1];  // VFO B's line; the output row shows VFO A's
  main_screen.draw_values();
  EXPECT_THAT(marked(), ElementsAreArray({2, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 21}));

  ++settings.frequency[0];  // VFO A's line and the output row
  settings.multiplier[2] = Extended(2);
  main_screen.draw_values();
  EXPECT_THAT(marked(), ElementsAreArray({4, 5, 7, 8, 10, 12, 13, 14, 15, 16, 21}));

  port.description = "another";
  settings.selected_vfo = 3;  // two VFO lines and the output row
  main_screen.draw_values();
  EXPECT_THAT(marked(), ElementsAreArray({4, 7, 8, 10, 12, 13, 14, 15, 16}));

  front.clear();
  main_screen.draw_static();
  mark_panel();
  front.clear();
  draw_main_screen();
  EXPECT_THAT(marked(), ElementsAreArray(std::vector<int>{}));
}

// What the operator sees of a cell: its character and background, and the
// foreground of a character that is not blank.
bool looks_the_same(const Cell& a, const Cell& b) {
  return a.ch == b.ch && a.bg == b.bg && (a.ch == ' ' || a.fg == b.fg);
}

// A value drawn over another without a clear leaves the screen exactly as a
// fresh drawing of the new value shows it: every pair of widths, in both
// orders, of every number of the panel, on the selected line and off it.
TEST_F(MainScreen, AValueDrawnOverAnyOtherLeavesWhatAFreshDrawingShows) {
  using Change = void (*)(VfoSettings&, int);
  struct Field {
    const char* what;
    Change set;
    int values;
  };
  static constexpr std::int32_t kHertz[] = {
      0, 1, 12'345, 123'456, 7'078'000, 99'000'000, 145'900'000, INT32_MAX, -1, -1'000'000, INT32_MIN};
  static constexpr std::int32_t kOffsetHertz[] = {0, 500, -12'500, 1'000'000, -1'000'000'000};
  static constexpr const char* kMultipliers[] = {"0.01", "1", "12.5", "100"};
  static constexpr std::int32_t kClocks[] = {1'000'000, 25'000'000, 500'000'000};
  static constexpr std::int32_t kSlowdowns[] = {0, 7, 1000, 65535};
  const Field kFields[] = {
      {"frequency of the selected VFO", [](VfoSettings& s, int k) { s.frequency[0] = kHertz[k]; },
       std::size(kHertz)},
      {"frequency of another VFO", [](VfoSettings& s, int k) { s.frequency[2] = kHertz[k]; },
       std::size(kHertz)},
      {"offset", [](VfoSettings& s, int k) { s.offset[1] = Extended(kOffsetHertz[k]); },
       std::size(kOffsetHertz)},
      {"multiplier",
       [](VfoSettings& s, int k) { s.multiplier[3] = Extended::decimal(kMultipliers[k]); },
       std::size(kMultipliers)},
      {"clock", [](VfoSettings& s, int k) { s.dds_clock = Extended(kClocks[k]); },
       std::size(kClocks)},
      {"slowdown",
       [](VfoSettings& s, int k) { s.slowdown = static_cast<std::uint16_t>(kSlowdowns[k]); },
       std::size(kSlowdowns)},
  };
  const auto fresh = [this](const VfoSettings& s) {
    settings = s;
    restart_screen();
    draw_main_screen();
    return front.screen();
  };
  for (const Field& field : kFields) {
    for (int from = 0; from < field.values; ++from) {
      for (int to = 0; to < field.values; ++to) {
        SCOPED_TRACE(testing::Message() << field.what << ", value " << from << " then " << to);
        VfoSettings before = default_settings();
        field.set(before, from);
        VfoSettings after = default_settings();
        field.set(after, to);
        const Screen expected = fresh(after);
        fresh(before);
        settings = after;
        main_screen.draw_values();
        for (int row = 1; row <= kScreenRows; ++row) {
          for (int column = 1; column <= kScreenColumns; ++column) {
            ASSERT_TRUE(looks_the_same(front.screen().cell(column, row),
                                       expected.cell(column, row)))
                << "column " << column << ", row " << row << ": \"" << screen_row(row)
                << "\" where a fresh drawing shows \"" << expected.trimmed_row_text(row) << "\"";
          }
        }
      }
    }
  }
}

// While PTT is keyed, "TX" in light red follows the line of the transmit
// VFO, within the columns before the key hints whatever the value's width;
// unkeyed, nothing is left of it.
TEST_F(MainScreen, TheKeyedTransmitVfoIsMarkedTx) {
  struct Case {
    std::int32_t frequency;
    const char* row;
    const char* colours;
  } const kCases[] = {
      {135'700, "  VFO B =  135.700 kHz TX", ".llllllllllllllllllllllrr"},
      {249'999'999, "  VFO B = 249999.999 kHz TX", ".llllllllllllllllllllllllrr"},
      // The widest value: over the line's last blank.
      {INT32_MAX, "  VFO B = 2147483.647 kHzTX", ".llllllllllllllllllllllllrr"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.frequency);
    settings.frequency[1] = c.frequency;
    station.transmit = {.split = true, .tx_vfo = 1, .ptt = true};
    restart_screen();
    draw_main_screen();
    EXPECT_EQ(screen_row(3), c.row);
    EXPECT_EQ(screen_colours(3), c.colours);
    EXPECT_EQ(screen_row(2), std::string(kDefaultScreen[1].first));  // the receive VFO as ever

    station.transmit.ptt = false;
    main_screen.draw_values();
    const Screen keyed_off = front.screen();
    restart_screen();
    draw_main_screen();
    for (int column = 1; column <= kScreenColumns; ++column) {
      EXPECT_EQ(keyed_off.cell(column, 3).ch, front.screen().cell(column, 3).ch) << column;
      EXPECT_EQ(keyed_off.cell(column, 3).bg, front.screen().cell(column, 3).bg) << column;
    }
  }
  // Split alone, unkeyed, marks nothing.
  station.transmit = {.split = true, .tx_vfo = 1, .ptt = false};
  settings = default_settings();
  restart_screen();
  draw_main_screen();
  EXPECT_EQ(screen_row(3), "  VFO B =  135.700 kHz");
}

TEST_F(MainScreen, PortStepsRedrawCleanlyWithoutClear) {
  settings.port_number = 3;
  draw_main_screen();
  settings.port_number = 1;
  main_screen.draw_values();

  EXPECT_EQ(screen_row(15), "  [P] Printer port number = 1 (0x278)");
}

// The port's line says what the backend says, and a shorter text after the
// P key covers all of the longer one before it; a text too long for the row
// stops at its end.
TEST_F(MainScreen, PortLineFollowsTheBackend) {
  port.description = "not available: /dev/parport0: Permission denied";
  draw_main_screen();
  EXPECT_EQ(screen_row(21), "  not available: /dev/parport0: Permission denied");
  port.description = "simulated";
  main_screen.draw_values();
  EXPECT_EQ(screen_row(21), "  simulated");
  EXPECT_EQ(screen_colours(21), ".." + std::string(78, 'l'));

  port.description = std::string(100, 'x');
  main_screen.draw_values();
  EXPECT_EQ(screen_row(21), "  " + std::string(78, 'x'));
  EXPECT_EQ(screen_row(22), "");
  EXPECT_EQ(screen_row(20), "  [ESC] to exit");
}

TEST_F(MainScreen, ValuesLeaveLightGreenOnBlueForLaterMessages) {
  settings.selected_vfo = 3;  // the last VFO line drawn is the red one
  draw_main_screen();
  front.move_to(1, 25);
  front.write_text("73 de Kaspo");

  EXPECT_EQ(front.screen().foreground(), kLightGreen);
  EXPECT_EQ(front.screen().background(), kBlue);
  EXPECT_EQ(screen_colours(25), "ggggggggggg");
}

TEST_F(MainScreen, StaticFrameLeavesCyanAndKeepsTheBackground) {
  main_screen.draw_static();

  EXPECT_EQ(front.screen().foreground(), kCyan);
  EXPECT_EQ(front.screen().background(), kBlue);
  EXPECT_EQ(screen_text(), static_frame_text());
}

TEST_F(MainScreen, NetworkLineInTheFramesColoursOverwritesALongerOne) {
  draw_main_screen();
  main_screen.draw_network_line("rigctld on [::1]:4532, 2 clients");
  main_screen.draw_network_line("rigctld on 127.0.0.1:4532, 1 client");

  EXPECT_EQ(screen_row(23), "  rigctld on 127.0.0.1:4532, 1 client");
  EXPECT_EQ(screen_colours(23), ".." + std::string(78, 'l'));  // the blanks to the row's end too
  EXPECT_EQ(front.screen().foreground(), kLightGreen);
  EXPECT_EQ(front.screen().background(), kBlue);
  for (int row : {22, 24}) EXPECT_EQ(screen_row(row), std::string(kDefaultScreen[row - 1].first));
}

}  // namespace
}  // namespace ddsvfo
