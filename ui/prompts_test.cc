// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "core/settings.h"
#include "core/settings_image.h"
#include "core/station.h"
#include "ui/main_screen.h"
#include "ui/ui_test_support.h"

namespace ddsvfo {
namespace {

// Runs the parameter prompts on a test console with scripted keys, then checks the settings, the
// bell, the DDS initialisations and the screen they leave. A prompt reads its line inside the
// call, so a test either queues the keys beforehand or answers from the console's idle hook, where
// it can also look at the screen while the prompt is still up. The fixture's settings, station,
// port and screen are shared by the cases of a loop, so each case puts back what it depends on
// before it calls the prompt. Where a case changes the settings behind the frequency bound, the
// station's derived values are updated before the prompt runs.
class Prompts : public UiTest {
 protected:
  // The main screen as the loop leaves it before calling a prompt.
  void show_main_screen() {
    main_screen.draw_static();
    // The values put text on the panel that the bare frame does not have, so the later comparison
    // with static_frame_text() fails if a prompt does not clear the screen. They also leave the
    // blue background in force, which is the colour the prompt's clear fills with.
    main_screen.draw_values();
  }
};

// One line typed at one prompt and its outcome. For example, frequency(0, '7') with "074" gives
// the line "7074", read as 7074 kHz and stored as 7074 x 1000 = 7,074,000 Hz.
struct Entry {
  const char* what;
  // The type is qualified because the fixture has the same name and would hide the class under
  // test. The lambdas in the table capture nothing, so they convert to this plain function
  // pointer.
  void (*prompt)(ddsvfo::Prompts&);
  const char* typed;  // Enter follows
  // The settings afterwards, from the defaults; nullptr: rejected, nothing changes.
  void (*stored)(VfoSettings&);
  // True for each accepted clock, mask or slow-down entry, even one equal to the value in force. A
  // rejected line leaves it false, because the prompt returns before it reaches the link.
  bool reinitialised;
};

// The frequency prompt is opened by its first character, which is already
// typed; `typed` is the rest. The default VFOs have multiplier 1 and offset
// 0 at 25 MHz, so the highest frequency the clamp keeps is 12,499,999 Hz.
const Entry kEntries[] = {
    {"frequency 7074 kHz", [](auto& p) { p.frequency(0, '7'); }, "074", [](VfoSettings& s) { s.frequency[0] = 7'074'000; }, false},
    {"frequency of another VFO", [](auto& p) { p.frequency(2, '3'); }, "573.5", [](VfoSettings& s) { s.frequency[2] = 3'573'500; }, false},
    {"frequency 0 kHz", [](auto& p) { p.frequency(1, '0'); }, "", [](VfoSettings& s) { s.frequency[1] = 0; }, false},
    {"frequency after a point", [](auto& p) { p.frequency(1, '.'); }, "5", [](VfoSettings& s) { s.frequency[1] = 500; }, false},
    {"frequency with an exponent", [](auto& p) { p.frequency(0, '7'); }, "e3", [](VfoSettings& s) { s.frequency[0] = 7'000'000; }, false},
    {"frequency at the clamp's bound", [](auto& p) { p.frequency(3, '1'); }, "2499.999", [](VfoSettings& s) { s.frequency[3] = 12'499'999; }, false},
    {"frequency within half a hertz above the bound", [](auto& p) { p.frequency(3, '1'); }, "2499.9994", nullptr, false},
    {"frequency above the bound", [](auto& p) { p.frequency(3, '1'); }, "2500", nullptr, false},
    {"frequency far beyond 32 bits", [](auto& p) { p.frequency(0, '9'); }, "99999999999", nullptr, false},
    {"frequency half a hertz rounds to even, down", [](auto& p) { p.frequency(0, '7'); }, "074.0005", [](VfoSettings& s) { s.frequency[0] = 7'074'000; }, false},
    {"frequency half a hertz rounds to even, up", [](auto& p) { p.frequency(0, '7'); }, "074.0015", [](VfoSettings& s) { s.frequency[0] = 7'074'002; }, false},
    {"frequency to the nearest hertz", [](auto& p) { p.frequency(0, '7'); }, "074.0006", [](VfoSettings& s) { s.frequency[0] = 7'074'001; }, false},
    {"frequency with its first digit erased", [](auto& p) { p.frequency(0, '9'); }, "\b3.5", [](VfoSettings& s) { s.frequency[0] = 3'500; }, false},
    {"frequency erased to an empty line", [](auto& p) { p.frequency(1, '9'); }, "\b", nullptr, false},
    {"frequency negative after Esc", [](auto& p) { p.frequency(1, '5'); }, "\x1b-1", nullptr, false},
    {"frequency with a trailing blank", [](auto& p) { p.frequency(1, '7'); }, "074 ", nullptr, false},
    {"frequency not a number", [](auto& p) { p.frequency(1, '7'); }, "x", nullptr, false},
    {"frequency in MHz", [](auto& p) { p.frequency(0, '7'); }, ".074M", [](VfoSettings& s) { s.frequency[0] = 7'074'000; }, false},
    {"frequency in kHz with a blank", [](auto& p) { p.frequency(0, '7'); }, "074 khz", [](VfoSettings& s) { s.frequency[0] = 7'074'000; }, false},
    {"frequency in Hz", [](auto& p) { p.frequency(0, '7'); }, "074001Hz", [](VfoSettings& s) { s.frequency[0] = 7'074'001; }, false},
    {"frequency in MHz above the bound", [](auto& p) { p.frequency(0, '1'); }, "2.5M", nullptr, false},

    {"multiplier 2", [](auto& p) { p.multiplier(1); }, "2", [](VfoSettings& s) { s.multiplier[1] = Extended(2); }, false},
    {"multiplier with a trailing blank", [](auto& p) { p.multiplier(1); }, "2 ", nullptr, false},
    {"multiplier with leading blanks", [](auto& p) { p.multiplier(1); }, "  2", [](VfoSettings& s) { s.multiplier[1] = Extended(2); }, false},
    {"multiplier at its lower bound", [](auto& p) { p.multiplier(0); }, "0.01", [](VfoSettings& s) { s.multiplier[0] = Extended::decimal("0.01"); }, false},
    {"multiplier at its upper bound", [](auto& p) { p.multiplier(3); }, "100", [](VfoSettings& s) { s.multiplier[3] = Extended(100); }, false},
    {"multiplier 1e2", [](auto& p) { p.multiplier(2); }, "1e2", [](VfoSettings& s) { s.multiplier[2] = Extended(100); }, false},
    {"multiplier below its bound", [](auto& p) { p.multiplier(1); }, "0.0099", nullptr, false},
    {"multiplier 0", [](auto& p) { p.multiplier(1); }, "0", nullptr, false},
    {"multiplier negative", [](auto& p) { p.multiplier(1); }, "-1", nullptr, false},
    {"multiplier above its bound", [](auto& p) { p.multiplier(1); }, "100.01", nullptr, false},
    {"multiplier not a number", [](auto& p) { p.multiplier(1); }, "two", nullptr, false},
    {"multiplier empty line", [](auto& p) { p.multiplier(1); }, "", nullptr, false},
    {"multiplier after Esc erased the line", [](auto& p) { p.multiplier(1); }, "5\x1b" "3",
     [](VfoSettings& s) { s.multiplier[1] = Extended(3); }, false},

    {"offset at its lower bound", [](auto& p) { p.offset(2); }, "-1000000",
     [](VfoSettings& s) { s.offset[2] = Extended(-1'000'000'000); }, false},
    {"offset at its upper bound", [](auto& p) { p.offset(0); }, "1000000",
     [](VfoSettings& s) { s.offset[0] = Extended(1'000'000'000); }, false},
    {"offset 12.5 kHz", [](auto& p) { p.offset(1); }, "12.5", [](VfoSettings& s) { s.offset[1] = Extended(12'500); }, false},
    {"offset -0.5 kHz", [](auto& p) { p.offset(3); }, "-0.5", [](VfoSettings& s) { s.offset[3] = Extended(-500); }, false},
    {"offset above its bound", [](auto& p) { p.offset(1); }, "1000000.001", nullptr, false},
    {"offset below its bound", [](auto& p) { p.offset(1); }, "-1000000.001", nullptr, false},
    {"offset empty line", [](auto& p) { p.offset(1); }, "", nullptr, false},

    {"clock at its lower bound", [](auto& p) { p.dds_clock(); }, "1", [](VfoSettings& s) { s.dds_clock = Extended(1'000'000); }, true},
    {"clock at its upper bound", [](auto& p) { p.dds_clock(); }, "500", [](VfoSettings& s) { s.dds_clock = Extended(500'000'000); }, true},
    {"clock 12.5 MHz", [](auto& p) { p.dds_clock(); }, "12.5", [](VfoSettings& s) { s.dds_clock = Extended(12'500'000); }, true},
    {"clock unchanged still re-initialises", [](auto& p) { p.dds_clock(); }, "25",
     [](VfoSettings& s) { s.dds_clock = Extended(25'000'000); }, true},
    {"clock below its bound", [](auto& p) { p.dds_clock(); }, "0.999", nullptr, false},
    {"clock above its bound", [](auto& p) { p.dds_clock(); }, "500.5", nullptr, false},
    {"clock with a trailing blank", [](auto& p) { p.dds_clock(); }, "2 ", nullptr, false},
    {"clock empty line", [](auto& p) { p.dds_clock(); }, "", nullptr, false},

    {"mask in hex", [](auto& p) { p.inversion_mask(); }, "$3F", [](VfoSettings& s) { s.inversion_mask = 0x3F; }, true},
    {"mask 255, unchanged, still re-initialises", [](auto& p) { p.inversion_mask(); }, "255",
     [](VfoSettings& s) { s.inversion_mask = 0xFF; }, true},
    {"mask 256 keeps the low byte", [](auto& p) { p.inversion_mask(); }, "256", [](VfoSettings& s) { s.inversion_mask = 0x00; }, true},
    {"mask -1", [](auto& p) { p.inversion_mask(); }, "-1", [](VfoSettings& s) { s.inversion_mask = 0xFF; }, true},
    {"mask $1FF", [](auto& p) { p.inversion_mask(); }, "$1FF", [](VfoSettings& s) { s.inversion_mask = 0xFF; }, true},
    {"mask 0", [](auto& p) { p.inversion_mask(); }, "0", [](VfoSettings& s) { s.inversion_mask = 0x00; }, true},
    {"mask hex without $", [](auto& p) { p.inversion_mask(); }, "3F", nullptr, false},
    {"mask in 0x hex", [](auto& p) { p.inversion_mask(); }, "0x1F", [](VfoSettings& s) { s.inversion_mask = 0x1F; }, true},
    {"mask beyond 32 bits", [](auto& p) { p.inversion_mask(); }, "2147483648", nullptr, false},
    {"mask real", [](auto& p) { p.inversion_mask(); }, "1.5", nullptr, false},
    {"mask empty line", [](auto& p) { p.inversion_mask(); }, "", nullptr, false},

    {"slowdown 65535", [](auto& p) { p.slowdown(); }, "65535", [](VfoSettings& s) { s.slowdown = 65535; }, true},
    {"slowdown 65536 wraps to 0", [](auto& p) { p.slowdown(); }, "65536", [](VfoSettings& s) { s.slowdown = 0; }, true},
    {"slowdown 70000 keeps the low 16 bits", [](auto& p) { p.slowdown(); }, "70000", [](VfoSettings& s) { s.slowdown = 4464; }, true},
    {"slowdown -1", [](auto& p) { p.slowdown(); }, "-1", [](VfoSettings& s) { s.slowdown = 65535; }, true},
    {"slowdown in hex", [](auto& p) { p.slowdown(); }, "$10", [](VfoSettings& s) { s.slowdown = 16; }, true},
    {"slowdown unchanged still re-initialises", [](auto& p) { p.slowdown(); }, "1000", [](VfoSettings& s) { s.slowdown = 1000; }, true},
    {"slowdown real", [](auto& p) { p.slowdown(); }, "12.5", nullptr, false},
    {"slowdown with a trailing blank", [](auto& p) { p.slowdown(); }, "2 ", nullptr, false},
    {"slowdown empty line", [](auto& p) { p.slowdown(); }, "", nullptr, false},
};

TEST_F(Prompts, StoreValidEntriesAndRingOnceForTheRest) {
  for (const Entry& e : kEntries) {
    SCOPED_TRACE(e.what);
    settings = default_settings();
    // The frequency prompt checks its entry against a bound that follows multiplier, offset and
    // clock, so what the station derives from the settings is brought up to date after the reset.
    station.update_derived_values();
    // A fresh recorder empties the list of selections, so the count checked below belongs to this
    // entry alone.
    port = RecordingPort();
    restart_screen();
    show_main_screen();
    console.push_text(e.typed);
    // The prompt reads until Enter within the call, so the whole line has to be queued before it
    // starts.
    console.push_char('\r');

    e.prompt(prompts);

    // The expected settings are the defaults with the entry's one change applied. A rejected entry
    // has no change to apply, so it is compared with the plain defaults.
    VfoSettings expected = default_settings();
    if (e.stored) e.stored(expected);
    // Comparing the encoded form of the whole settings also catches a prompt that stores its value
    // in the wrong VFO or disturbs another field.
    EXPECT_EQ(encode_settings(settings), encode_settings(expected));
    EXPECT_EQ(front.screen().bells(), e.stored ? 0 : 1);
    EXPECT_EQ(port.selected.size(), e.reinitialised ? 1u : 0u) << "DDS initialisations";
    // A key left over would be read as the start of the next entry's line, so the prompt must take
    // exactly what was queued.
    EXPECT_EQ(console.pending(), 0u);
    // Accepted or not: the screen cleared to blue with the static frame
    // alone, and the cursor off again.
    EXPECT_EQ(screen_text(), static_frame_text());
    EXPECT_TRUE(background_all_blue());
    EXPECT_FALSE(front.screen().cursor_visible());
  }
}

// The bound follows the VFO's multiplier and offset and the clock: whatever
// is accepted, the next pass's clamp leaves as it is.
TEST_F(Prompts, FrequencyBoundIsTheClamps) {
  struct Case {
    const char* what;
    void (*set)(VfoSettings&);
    const char* typed;    // the first character opens the prompt
    // In hertz. The output is (frequency + offset) x multiplier: at -1000 kHz and x 100, 874,999
    // Hz gives -12,500,100 Hz, which is below -12,499,999 and rejected, while 875,001 Hz gives
    // -12,499,900 Hz and is kept.
    std::int32_t stored;  // -1: rejected
  } const kCases[] = {
      // 12,499,999 / 4 = 3,124,999.75 Hz
      {"multiplier 4", [](VfoSettings& s) { s.multiplier[1] = Extended(4); }, "3124.999", 3'124'999},
      {"multiplier 4, above", [](VfoSettings& s) { s.multiplier[1] = Extended(4); }, "3125", -1},
      // 12,499,999 + 1,000,000 Hz
      {"offset -1000 kHz", [](VfoSettings& s) { s.offset[1] = Extended(-1'000'000); }, "13499.999", 13'499'999},
      {"offset -1000 kHz, above", [](VfoSettings& s) { s.offset[1] = Extended(-1'000'000); }, "13500", -1},
      // x 100 takes the output below minus the ceiling up to 875,000 Hz.
      {"offset -1000 kHz x 100, below", [](VfoSettings& s) { s.offset[1] = Extended(-1'000'000); s.multiplier[1] = Extended(100); }, "874.999", -1},
      {"offset -1000 kHz x 100, within", [](VfoSettings& s) { s.offset[1] = Extended(-1'000'000); s.multiplier[1] = Extended(100); }, "875.001", 875'001},
      // 1 MHz clock: 499,999 Hz
      {"clock 1 MHz", [](VfoSettings& s) { s.dds_clock = Extended(1'000'000); }, "499.999", 499'999},
      {"clock 1 MHz, above", [](VfoSettings& s) { s.dds_clock = Extended(1'000'000); }, "500", -1},
      // The offset alone is past the ceiling: nothing is kept, not even 0.
      {"offset beyond the ceiling", [](VfoSettings& s) { s.offset[1] = Extended(13'000'000); }, "0", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    settings = default_settings();
    c.set(settings);
    // This has to follow the case's change, or the prompt could be judged by the bound of the
    // default settings.
    station.update_derived_values();
    restart_screen();
    show_main_screen();
    // The first character is handed to the prompt as its opening key, so just the rest is queued.
    // For "0" the rest is empty and Enter alone follows.
    console.push_text(c.typed + 1);
    console.push_char('\r');

    prompts.frequency(1, c.typed[0]);

    // All cases use VFO B, whose default of 135,700 Hz must survive a rejection.
    EXPECT_EQ(settings.frequency[1], c.stored < 0 ? 135'700 : c.stored);
    EXPECT_EQ(front.screen().bells(), c.stored < 0 ? 1 : 0);
    if (c.stored >= 0) {
      // Run for accepted entries only. A rejected case keeps the default frequency, which may
      // itself be out of reach under the case's settings: at -1000 kHz and x 100, 135,700 Hz gives
      // -86,430,000 Hz.
      station.clamp_frequencies();
      EXPECT_EQ(settings.frequency[1], c.stored) << "changed by the clamp";
    }
  }
}

TEST_F(Prompts, AskOnRow22InYellowWithTheCursorShown) {
  struct Case {
    void (*prompt)(ddsvfo::Prompts&);
    const char* text;
  } const kCases[] = {
      {[](auto& p) { p.multiplier(0); }, "Enter new multiplier for VFO A: "},
      {[](auto& p) { p.multiplier(3); }, "Enter new multiplier for VFO D: "},
      {[](auto& p) { p.offset(1); }, "Enter new offset for VFO B [kHz]: "},
      {[](auto& p) { p.offset(2); }, "Enter new offset for VFO C [kHz]: "},
      {[](auto& p) { p.dds_clock(); }, "Enter new DDS clock frequency [MHz]: "},
      {[](auto& p) { p.inversion_mask(); }, "Enter bit inversion mask (decimal or $hex): "},
      {[](auto& p) { p.slowdown(); }, "Enter slow-down value (0..65535, more = slower): "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // The "7" typed below is valid at each of these prompts and gets stored, so without this reset
    // one case would hand its value on to the next.
    settings = default_settings();
    restart_screen();
    show_main_screen();
    const std::string prompt = c.text;
    // The text starts in column 3, so the entry starts as many columns further on as the text has
    // characters. The 32 characters of "Enter new multiplier for VFO A: " fill columns 3 to 34,
    // and the cursor waits in column 35.
    const int input_column = 3 + static_cast<int>(prompt.size());

    // At the first wait the prompt is up; the operator types "7", and at the
    // second wait its echo is there too; then Enter.
    int waits = 0;
    // The hook runs while the prompt waits for a key, which is the one moment its text and cursor
    // can be seen, since the screen is cleared before the call returns.
    console.on_idle = [&] {
      const Screen& screen = front.screen();
      ++waits;
      if (waits == 1) {
        // The row's text comes without trailing blanks, so the blank that ends the prompt is cut
        // from the expected text. The colour string on the next line still counts it, because that
        // cell was written in yellow.
        EXPECT_EQ(screen_row(22), "  " + prompt.substr(0, prompt.size() - 1));
        EXPECT_EQ(screen_colours(22), ".." + std::string(prompt.size(), 'y'));
        EXPECT_TRUE(screen.cursor_visible());
        EXPECT_EQ(screen.cursor_column(), input_column);
        EXPECT_EQ(screen.cursor_row(), 22);
        console.push_char('7');
      } else if (waits == 2) {
        // The prompt's last blank now stands before the "7", so it is no longer trailing and the
        // full text is expected.
        EXPECT_EQ(screen_row(22), "  " + prompt + "7");
        EXPECT_EQ(colour_code(screen.cell(input_column, 22)), 'y');
        EXPECT_TRUE(screen.cursor_visible());
        console.push_char('\r');
      }
    };

    c.prompt(prompts);
    // The hook refers to locals of this loop pass, so it is removed before they go out of scope.
    console.on_idle = nullptr;

    // The checks inside the hook count for nothing if it is never called, so the number of waits
    // shows that both stages ran and that Enter ended the read.
    EXPECT_EQ(waits, 2);
    EXPECT_FALSE(front.screen().cursor_visible());
    EXPECT_EQ(screen_row(22), "");
  }
}

// The key that opened the frequency prompt stands after the prompt text,
// yellow like the rest of the entry, with the cursor after it.
TEST_F(Prompts, FrequencyPromptShowsItsFirstKey) {
  show_main_screen();
  const std::string prompt = "Enter new frequency for VFO C [kHz]: ";
  int waits = 0;
  console.on_idle = [&] {
    // The first wait supplies the rest of the line with its Enter, so a second wait would be a
    // failure, which the count after the call reports.
    if (++waits != 1) return;
    const Screen& screen = front.screen();
    EXPECT_EQ(screen_row(22), "  " + prompt + "7");
    EXPECT_EQ(screen_colours(22), ".." + std::string(prompt.size() + 1, 'y'));
    EXPECT_TRUE(screen.cursor_visible());
    // The prompt's 37 characters fill columns 3 to 39 and the key stands in column 40, which puts
    // the cursor in column 41.
    EXPECT_EQ(screen.cursor_column(), 3 + static_cast<int>(prompt.size()) + 1);
    EXPECT_EQ(screen.cursor_row(), 22);
    console.push_text("074\r");
  };

  prompts.frequency(2, '7');
  console.on_idle = nullptr;

  EXPECT_EQ(waits, 1);
  // The opening key and the queued "074" were read as one entry of 7074 kHz, so the key is part of
  // the value as well as shown on the row.
  EXPECT_EQ(settings.frequency[2], 7'074'000);
  EXPECT_EQ(screen_text(), static_frame_text());
  EXPECT_FALSE(front.screen().cursor_visible());
}

}  // namespace
}  // namespace ddsvfo
