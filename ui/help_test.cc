// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scan_codes.h"
#include "core/settings.h"
#include "core/settings_image.h"
#include "ui/main_screen.h"
#include "ui/ui_test_support.h"

namespace ddsvfo {
namespace {

using Page = std::vector<std::string>;  // rows 1 to 25, trailing blanks cut

// Each page is a full 25 rows, blank ones as empty strings, and is compared character for
// character, so a change to the help's wording, spacing or row order has to be made here as well.
// The prompt is the 24th entry of each page and row 25 stays empty.
const Page kPages[3] = {
    {
        "",
        " PRINTER PORT - AD9832/AD9835 CONNECTION:",
        "",
        "   Pin 2 - SDATA pin",
        "   Pin 3 - SCLK  pin",
        "   Pin 4 - FSYNC pin",
        "   Pin 5 - FSELECT pin (*)",
        "   Pin 6 - PSEL0 pin   (*)",
        "   Pin 7 - PSEL1 pin   (*)",
        "   Pin 18..25 are ground (use at least one!)",
        "",
        "   (*) This program doesn't use these DDS pins. They can be",
        "       connected to ground at the DDS to save a few wires...",
        "",
        " BIT INVERSION MASK:",
        "",
        "   This is used to tell the program if there are inverting buffers",
        "   between the printer port and the DDS chip (for example, 74HC14).",
        "   The bits 5..0 in this byte corresponds to pins 7..2 in the printer",
        "   port connector. Bits that are set to ONE will invert the level of",
        "   its corresponding pin. A buffer provides some level of protection",
        "   to the AD983x pins.",
        "",
        "Hit any key for more...",
        "",
    },
    {
        "",
        " MULTIPLIER AND OFFSET:",
        "",
        "   These parameters are used when the DDS output frequency is translated",
        "   (mixed) and/or divided. Actual DDS output frequency is:",
        "",
        "      (Displayed Frequency + Offset) * Multiplier",
        "",
        " PORT PIN SLOWDOWN:",
        "",
        "   This is a delay value used to slow down the signals on the printer",
        "   port. Required value depends on computer speed, cable length and if",
        "   there are slow optoisolators in the path. The signals have to be",
        R"(   reasonably "square" at the DDS end. Increase this value if the DDS)",
        "   doesn't work.",
        "",
        " CONFIGURATION FILE:",
        "",
        R"(   All settings are saved in the binary file "SETTINGS.VFO")",
        "   in the current directory/folder. A new file, with default",
        "   settings, will be created if it doesn't already exist.",
        "",
        "",
        "Hit any key for more...",
        "",
    },
    {
        "",
        " VFO SELECTION:",
        "",
        "   KEYBOARD: VFO is selected with A, B, C, D keys or up/down arrow keys.",
        "             Type 0..9 or . to enter the selected VFO's frequency in kHz.",
        "",
        "   EXTERNAL: VFO is selected with pins 12 and 13 on the printer port.",
        "",
        "      Printer port",
        "     Pin 12  Pin 13",
        "        0       0        VFO A",
        "        0       1        VFO B",
        "        1       0        VFO C",
        "        1       1        VFO D",
        "",
        "   Keep in mind that the printer port uses TTL levels (0/+5V)!",
        "   It is a good idea to use optoisolators, or at least some kind",
        "   of filters when interfacing real-world signals to the port,",
        "   especially in in RF polluted environments such as a ham shack.",
        "   Shielded cables are preferred. Most printer ports have internal",
        "   pull-up to +5V on these pins i.e. you can use simple switches",
        "   connected to ground (pins 18..25) to select VFO",
        "",
        "Hit any key for main screen...",
        "",
    },
};

// The page that `rows` (a screen's text) show: 1 to 3, or 0 for anything else.
int page_on_screen(const std::vector<std::string>& rows) {
  // The whole screen must match, so a page with even one row left over from the main screen, or
  // shifted by a scroll, counts as none of the three.
  for (int p = 0; p < 3; ++p) {
    if (rows == kPages[p]) return p + 1;
  }
  return 0;
}

// A key as the operator presses it.
using Press = std::function<void(MemoryConsole&)>;

// Runs the help against the in-memory console. Its on_idle hook stands in for the operator: it
// runs when the help waits with no key queued, looks at the screen and queues the next key.
class Help : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Help is opened from the main screen, with the cursor hidden.
    main_screen.draw_static();
    // With the values drawn too, the panel's rows are filled, and a help page that failed to wipe
    // them would not compare equal.
    main_screen.draw_values();
  }
  void TearDown() override {
    // A test may leave a hook that refers to its own local variables, which are gone by now; it is
    // dropped before the base fixture is taken down.
    console.on_idle = nullptr;
    UiTest::TearDown();
  }

  // Runs the help; at every pause notes which page is up and presses `key`.
  std::vector<int> pages_at_pauses(const Press& key) {
    std::vector<int> seen;
    console.on_idle = [&] {
      // The page is noted before the key is queued, so the list holds the pages waited on, not the
      // ones turned to.
      seen.push_back(page_on_screen(screen_text()));
      key(console);
    };
    show_help(main_screen);
    // The hook holds references to `seen` and `key`, which end with this call.
    console.on_idle = nullptr;
    return seen;
  }
};

// The hook only collects what each pause shows; the checks follow once the help has returned. A
// scroll would show up as rows moved up against the expected page.
TEST_F(Help, ShowsThreePagesInYellowOnBlueWithoutScrolling) {
  std::vector<Page> pages;
  std::vector<bool> yellow_on_blue;
  std::vector<bool> cursor_shown;
  std::vector<int> cursor_rows;
  console.on_idle = [&] {
    pages.push_back(screen_text());
    bool all = true;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        const Cell& cell = front.screen().cell(column, row);
        // A blank shows no foreground, so only its background counts: a grey space on blue passes,
        // a grey letter fails.
        all = all && cell.bg == kBlue && (cell.ch == ' ' || cell.fg == kYellow);
      }
    }
    yellow_on_blue.push_back(all);
    cursor_shown.push_back(front.screen().cursor_visible());
    cursor_rows.push_back(front.screen().cursor_row());
    console.push_char(' ');
  };

  show_help(main_screen);

  EXPECT_THAT(pages, testing::ElementsAreArray(kPages));
  // Each also holds for an empty list; it is the comparison of the pages above that demands
  // exactly three pauses.
  EXPECT_THAT(yellow_on_blue, testing::Each(true));
  EXPECT_THAT(cursor_shown, testing::Each(false));
  EXPECT_THAT(cursor_rows, testing::Each(24));
}

TEST_F(Help, EndsWithTheStaticFrameAndNoSettingChanged) {
  // The encoded image lets one comparison cover every setting the encoding holds.
  const SettingsImage before = encode_settings(settings);

  const std::vector<int> seen = pages_at_pauses([](MemoryConsole& c) { c.push_char('x'); });

  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(screen_text(), static_frame_text());
  // Cyan is the title's colour, the last that draw_static sets. It sets no background, so blue has
  // to be in force before the frame is drawn.
  EXPECT_EQ(front.screen().foreground(), kCyan);
  EXPECT_EQ(front.screen().background(), kBlue);
  EXPECT_FALSE(front.screen().cursor_visible());
  EXPECT_EQ(encode_settings(settings), before);
  EXPECT_TRUE(port.data.empty()) << "the DDS keeps its output";
  // A key left in the queue would be read next by whatever takes keys after the help.
  EXPECT_EQ(console.pending(), 0u);
}

// Two codes of one key must count once. Were F10's codes taken singly, the 0 would turn page 1 and
// the scan code page 2, giving pauses {1, 3} and one code left pending.
TEST_F(Help, EveryKeyTurnsExactlyOnePage) {
  struct Case {
    const char* what;
    const char* typed_ahead;  // queued before the help opens
    Press key;                // pressed at every pause
    std::vector<int> pauses;  // the pages the help waited on
  } const kCases[] = {
      {"a letter", "", [](MemoryConsole& c) { c.push_char('q'); }, {1, 2, 3}},
      {"Enter", "", [](MemoryConsole& c) { c.push_char('\r'); }, {1, 2, 3}},
      {"Esc does not leave the help", "", [](MemoryConsole& c) { c.push_char(27); }, {1, 2, 3}},
      {"a function key, both of its codes", "", [](MemoryConsole& c) { c.push_extended(scan_code::kF10); }, {1, 2, 3}},
      {"Shift with an arrow key", "", [](MemoryConsole& c) { c.push_extended(scan_code::kRight, true); }, {1, 2, 3}},
      {"keys typed ahead turn one page", "abc\x1b", [](MemoryConsole& c) { c.push_char('x'); }, {2, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each case has to start over from a new screen, not
    // from the frame the last one left.
    restart_screen();
    // With "abc" and Esc queued, page 1 finds a key at once and never pauses, hence {2, 3}. If
    // each character turned a page, "abc" would use up all three, with no pause and Esc still
    // pending.
    console.push_text(c.typed_ahead);

    EXPECT_EQ(pages_at_pauses(c.key), c.pauses);
    EXPECT_EQ(console.pending(), 0u);
    EXPECT_EQ(screen_text(), static_frame_text());
  }
}

// The same rule for a key queued before the help opens: taken singly, the two codes would turn
// pages 1 and 2, and the only pause would be on page 3.
TEST_F(Help, ExtendedKeyTypedAheadTurnsOnePage) {
  console.push_extended(scan_code::kF1);  // 0, then its scan code

  EXPECT_EQ(pages_at_pauses([](MemoryConsole& c) { c.push_extended(scan_code::kF1); }), (std::vector<int>{2, 3}));
  EXPECT_EQ(console.pending(), 0u);
}

}  // namespace
}  // namespace ddsvfo
