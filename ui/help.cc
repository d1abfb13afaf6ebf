// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help.h"

#include <string_view>

#include "console/console.h"
#include "ui/main_screen.h"

namespace ddsvfo {

namespace {

// Rows 1 to 24 of a page; row 25 stays empty so that the screen never scrolls.
constexpr int kPageRows = 24;
using Page = std::string_view[kPageRows];

// Shows the help as three fixed pages, one key press apart, then puts the main screen back. Each
// page is an array of 24 string views over literals, one per screen row, so showing it needs no
// layout work. show_help clears the screen, hands a page to write_page and waits, in that order,
// because write_page counts on the cursor starting at the top left. In the mask text below, bit n
// stands for pin n + 2: inverting pin 4 alone takes bit 2, a mask of 4.
constexpr Page kWiringPage = {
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
};

// The second blank row near the end is padding that keeps the prompt on row 24. A page with fewer
// strings would still compile, its missing rows being empty, but the prompt would move up.
constexpr Page kSettingsPage = {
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
    "   reasonably \"square\" at the DDS end. Increase this value if the DDS",
    "   doesn't work.",
    "",
    " CONFIGURATION FILE:",
    "",
    "   All settings are saved in the binary file \"SETTINGS.VFO\"",
    "   in the current directory/folder. A new file, with default",
    "   settings, will be created if it doesn't already exist.",
    "",
    "",
    "Hit any key for more...",
};

// The table reads pin 12 as the high bit and pin 13 as the low one: 1 and 0 make 2, which is VFO C
// counting from A as 0.
constexpr Page kSelectionPage = {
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
};

// Shown in this order. The last page's prompt promises the main screen, so a new page belongs
// before it.
constexpr const Page* kPages[] = {&kWiringPage, &kSettingsPage, &kSelectionPage};

// On a cleared screen, from (1, 1): every row but the last ends with a line
// end; the last has none, so the cursor stays on row 24.
void write_page(Console& console, const Page& page) {
  // Indexes 0 to 22 end with a new line, which leaves the cursor on row 24 for index 23.
  for (int row = 0; row < kPageRows - 1; ++row) {
    console.write_text(page[row]);
    console.new_line();
  }
  console.write_text(page[kPageRows - 1]);
}

}  // namespace

// Blocks until a key has been taken for each page, and draws over whatever the screen held.
void show_help(MainScreen& screen) {
  Console& console = screen.console();
  console.set_foreground(kYellow);
  for (const Page* page : kPages) {
    console.clear();
    write_page(console, *page);
    // One key turns one page: an extended key's second code and any keys
    // typed ahead go with it.
    console.wait_any_key();
  }
  // The last page has to go first, or its text could remain wherever draw_static writes nothing.
  console.clear();
  screen.draw_static();
}

}  // namespace ddsvfo
