// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace ddsvfo {
namespace {

// Drives a Screen with characters and moves, then reads back its cells, cursor and counters. The
// earlier tests pin down the rules of put() one at a time through this helper, which sends a text
// character by character. The last test then takes put() as the reference and requires write() to
// leave an identical screen, so a change to either one must be matched in the other.
void put_text(Screen& screen, const std::string& text) {
  for (char c : text) screen.put(c);
}

TEST(Screen, ClearFillsWithTheCurrentColoursAndHomesTheCursor) {
  Screen screen;
  screen.set_background(kBlue);
  screen.set_foreground(kWhite);
  screen.move_to(10, 10);
  screen.clear();
  // Opposite corners stand for the whole grid; the colours were set before clear(), which fills
  // with those in force.
  EXPECT_EQ(screen.cell(1, 1), (Cell{' ', kWhite, kBlue}));
  EXPECT_EQ(screen.cell(80, 25), (Cell{' ', kWhite, kBlue}));
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 1);
}

TEST(Screen, WritesInTheCurrentColoursAndWrapsAfterColumn80) {
  Screen screen;
  screen.set_foreground(kYellow);
  screen.set_background(kRed);
  screen.move_to(79, 1);
  // From column 79, 'a' and 'b' fill columns 79 and 80, the wrap follows at once, and 'c' lands in
  // column 1 of row 2.
  put_text(screen, "abc");
  EXPECT_EQ(screen.cell(79, 1), (Cell{'a', kYellow, kRed}));
  EXPECT_EQ(screen.cell(80, 1), (Cell{'b', kYellow, kRed}));
  EXPECT_EQ(screen.cell(1, 2), (Cell{'c', kYellow, kRed}));
  EXPECT_EQ(screen.cursor_column(), 2);
  EXPECT_EQ(screen.cursor_row(), 2);
}

TEST(Screen, ScrollsUpFromRow25WithTheNewRowInTheCurrentColours) {
  Screen screen;
  put_text(screen, "top\r\nsecond");
  screen.move_to(1, 25);
  put_text(screen, "last");
  // Changed after "last" is written, so the new row can only get these colours from the line feed.
  screen.set_background(kRed);
  screen.set_foreground(kLightGreen);
  put_text(screen, "\n");
  EXPECT_EQ(screen.row_text(1).substr(0, 6), "second");
  EXPECT_EQ(screen.row_text(24).substr(0, 4), "last");
  EXPECT_EQ(screen.cell(1, 25), (Cell{' ', kLightGreen, kRed}));
  EXPECT_EQ(screen.cell(80, 25), (Cell{' ', kLightGreen, kRed}));
  EXPECT_EQ(screen.cursor_row(), 25);
  EXPECT_EQ(screen.cursor_column(), 5);  // a line feed keeps the column

  // Writing the bottom-right cell wraps, and so scrolls too.
  screen.move_to(80, 25);
  // The character is stored in row 25 first and the scroll then lifts it to row 24.
  put_text(screen, "z");
  EXPECT_EQ(screen.cell(80, 24).ch, 'z');
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(screen.cursor_row(), 25);
}

TEST(Screen, CarriageReturnAndBackspaceMoveWithinTheRow) {
  Screen screen;
  screen.move_to(5, 3);
  put_text(screen, "ab\rX");
  // 'a' and 'b' went to columns 5 and 6; the return erases nothing, so 'X' joins them in column 1.
  EXPECT_EQ(screen.row_text(3).substr(0, 7), "X   ab ");
  screen.move_to(2, 4);
  // One backspace reaches column 1 and the other two do nothing, rather than going back to row 3.
  put_text(screen, "\b\b\bY");
  EXPECT_EQ(screen.cell(1, 4).ch, 'Y');
  EXPECT_EQ(screen.cursor_row(), 4);
}

TEST(Screen, BellIsCountedAndShowsNothing) {
  Screen screen;
  put_text(screen, "a\a\ab");
  EXPECT_EQ(screen.bells(), 2);
  EXPECT_EQ(screen.row_text(1).substr(0, 3), "ab ");
}

TEST(Screen, IgnoresMovesOffTheScreen) {
  Screen screen;
  screen.move_to(7, 8);
  // The first four pairs each break one bound by one, and the last breaks both.
  for (auto [column, row] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, -3}}) {
    SCOPED_TRACE(testing::Message() << column << "," << row);
    screen.move_to(column, row);
    EXPECT_EQ(screen.cursor_column(), 7);
    EXPECT_EQ(screen.cursor_row(), 8);
  }
  screen.move_to(80, 25);
  EXPECT_EQ(screen.cursor_column(), 80);
  EXPECT_EQ(screen.cursor_row(), 25);
}

// write() takes plain characters a run at a time: the cells, the cursor and
// the generations come out as from put() of each character, across wraps,
// scrolls and the control characters.
TEST(Screen, WriteIsPutOfEachCharacter) {
  const std::string long_run(170, 'x');
  const std::string cases[] = {
      "abc",
      long_run,                      // two wraps
      "ab\rX\b\bY\a\nz",        // every control character
      std::string(78, '.') + "\r\n" + std::string(85, '-'),
      "\x01\x1b[C\x7f",           // other bytes are cells like any
  };
  for (const std::string& text : cases) {
    // From column 75 the 170 characters fill 6, 80, 80 and 4 cells. Started in row 1 they never
    // scroll, in row 24 they scroll twice, and in row 25 three times.
    for (int row : {1, 24, 25}) {
      Screen by_put, by_write;
      for (Screen* s : {&by_put, &by_write}) {
        s->set_foreground(kYellow);
        s->set_background(kRed);
        s->move_to(75, row);
      }
      put_text(by_put, text);
      by_write.write(text);
      SCOPED_TRACE("text of " + std::to_string(text.size()) + " at row " + std::to_string(row));
      for (int r = 1; r <= kScreenRows; ++r) {
        // Stops at the first differing cell instead of reporting up to 2000 of them.
        for (int c = 1; c <= kScreenColumns; ++c) ASSERT_EQ(by_write.cell(c, r), by_put.cell(c, r));
        EXPECT_EQ(by_write.row_generation(r), by_put.row_generation(r)) << "row " << r;
      }
      EXPECT_EQ(by_write.cursor_column(), by_put.cursor_column());
      EXPECT_EQ(by_write.cursor_row(), by_put.cursor_row());
      EXPECT_EQ(by_write.generation(), by_put.generation());
      EXPECT_EQ(by_write.wipe(), by_put.wipe());
      EXPECT_EQ(by_write.bells(), by_put.bells());
    }
  }
}

}  // namespace
}  // namespace ddsvfo
