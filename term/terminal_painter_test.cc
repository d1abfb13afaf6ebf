// SPDX-License-Identifier: GPL-3.0-or-later
// The painter's bytes, as terminfo makes them for each terminal type, fed to
// a terminal emulator: the emulator must show exactly the model, cell by
// cell, after every paint.
#include "term/terminal_painter.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>

#include "term/terminfo.h"
#include "testing/vterm_colour.h"

namespace ddsvfo {
namespace {

const char* const kTerminalTypes[] = {"xterm-256color", "screen", "tmux-256color", "linux",
                                      "vt100"};

class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
    screen_ = vterm_obtain_screen(vt_);
    // Member by member: libvterm adds callbacks over its versions (0.3.3
    // has sb_clear).
    static const VTermScreenCallbacks kCallbacks = [] {
      VTermScreenCallbacks callbacks{};
      callbacks.settermprop = &Emulator::settermprop;
      callbacks.bell = &Emulator::bell;
      return callbacks;
    }();
    vterm_screen_set_callbacks(screen_, &kCallbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }

 private:
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<Emulator*>(user)->cursor_visible_ = value->boolean != 0;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<Emulator*>(user)->bells_;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

// Every cell of the emulator's `rows` x `columns` against the model (the
// background beside and below it), with `notice` in white on red over the
// start of the model's last visible row; the cursor where the model has it.
::testing::AssertionResult shows_model(const Emulator& emulator, const Screen& screen,
                                       const TerminalCapabilities& caps, int rows, int columns,
                                       const std::string& notice = "") {
  const int notice_row = std::min(rows, kScreenRows) - 1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const bool inside = row < kScreenRows && column < kScreenColumns;
      Cell want = inside ? screen.cell(column + 1, row + 1) : Cell{' ', kLightGrey, kBlue};
      if (row == notice_row && column < static_cast<int>(notice.size())) {
        want = Cell{notice[column], kWhite, kRed};
      }
      const unsigned char c = static_cast<unsigned char>(want.ch);
      const char glyph = (c >= 32 && c < 127) ? want.ch : '?';
      const VTermScreenCell got = emulator.cell(row, column);
      const char shown = got.chars[0] == 0 ? ' ' : static_cast<char>(got.chars[0]);
      bool right = shown == glyph;
      if (caps.colours > 0) {
        right = right && pc_colour(got.bg, false) == want.bg &&
                (glyph == ' ' || pc_colour(got.fg, true) == want.fg);
      } else {
        const bool reverse = want.bg != kBlack && want.bg != kBlue;
        right = right && (got.attrs.reverse != 0) == reverse &&
                (glyph == ' ' || (got.attrs.bold != 0) == ((want.fg & 8) != 0));
      }
      if (!right) {
        return ::testing::AssertionFailure()
               << "row " << row + 1 << " column " << column + 1 << ": want '" << glyph << "' "
               << int(want.fg) << " on " << int(want.bg) << ", shown '" << shown << "' "
               << pc_colour(got.fg, true) << " on " << pc_colour(got.bg, false)
               << (got.attrs.bold ? " bold" : "") << (got.attrs.reverse ? " reverse" : "");
      }
    }
  }
  if (screen.cursor_visible()) {
    const VTermPos pos = emulator.cursor();
    if (pos.row != std::min(screen.cursor_row(), rows) - 1 ||
        pos.col != std::min(screen.cursor_column(), columns) - 1) {
      return ::testing::AssertionFailure()
             << "cursor at row " << pos.row + 1 << " column " << pos.col + 1;
    }
  }
  if (!caps.show_cursor.empty() && emulator.cursor_visible() != screen.cursor_visible()) {
    return ::testing::AssertionFailure() << "cursor visibility";
  }
  return ::testing::AssertionSuccess();
}

class PainterOnTerminal : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { ASSERT_TRUE(terminfo_capabilities(GetParam(), &caps_)); }

  // A random edit of the kind the program makes: text in some colours at
  // some place, now and then a clear, a bell or the cursor shown elsewhere.
  void scribble(std::mt19937* random, Screen* screen) {
    auto pick = [&](int n) { return static_cast<int>((*random)() % static_cast<unsigned>(n)); };
    switch (pick(12)) {
      case 0:
        screen->set_background(kBlue);
        screen->set_foreground(kLightGrey);
        screen->clear();
        return;
      case 1:
        screen->put('\a');
        return;
      case 2:
        screen->set_cursor_visible(!screen->cursor_visible());
        break;
      default:
        break;
    }
    screen->move_to(1 + pick(kScreenColumns), 1 + pick(kScreenRows));
    screen->set_foreground(pick(16));
    screen->set_background(pick(3) == 0 ? pick(8) : kBlue);
    const int length = 1 + pick(pick(4) == 0 ? 200 : 12);
    for (int i = 0; i < length; ++i) {
      const int kind = pick(10);
      screen->put(kind < 3 ? ' ' : kind == 3 ? '\x01' : static_cast<char>('!' + pick(94)));
      if (pick(8) == 0) screen->set_foreground(pick(16));
    }
  }

  TerminalCapabilities caps_;
};

TEST_P(PainterOnTerminal, EveryPaintShowsTheModelExactly) {
  TerminalPainter painter(caps_);
  Emulator emulator(kScreenRows, kScreenColumns);
  emulator.feed("\033[31;42mgarbage before the first paint");
  Screen screen;
  screen.set_background(kBlue);
  screen.clear();
  std::mt19937 random(12345);
  for (int step = 0; step < 400; ++step) {
    scribble(&random, &screen);
    std::string out;
    painter.paint(screen, &out);
    emulator.feed(out);
    ASSERT_TRUE(shows_model(emulator, screen, caps_, kScreenRows, kScreenColumns))
        << "after step " << step;
  }
  EXPECT_EQ(emulator.bells(), screen.bells());
}

TEST_P(PainterOnTerminal, NothingChangedWritesNothing) {
  TerminalPainter painter(caps_);
  Screen screen;
  screen.set_cursor_visible(false);
  std::string out;
  painter.paint(screen, &out);
  ASSERT_FALSE(out.empty());
  out.clear();
  painter.paint(screen, &out);
  screen.move_to(5, 5);
  screen.put(' ');  // the same cell written again
  painter.paint(screen, &out);
  EXPECT_EQ(out, "");
}

// A resize and what else may have written to the terminal: the painter is
// told to forget, and repaints every cell, also the blue beside and below
// the model on a larger terminal.
TEST_P(PainterOnTerminal, ResizeAndForgetRepaintEverything) {
  // Fewer than 80 columns or 24 rows get a notice over the last visible row
  // of the model, cut short of the terminal's last column.
  struct Size {
    int rows, columns;
    const char* notice;
  };
  const Size kSizes[] = {
      {30, 100, ""},
      {20, 60, "Terminal too small: 60 x 20, needs 80 x 24"},
      {25, 80, ""},
      {26, 81, ""},
      {24, 80, ""},
      {23, 80, "Terminal too small: 80 x 23, needs 80 x 24"},
      {30, 79, "Terminal too small: 79 x 30, needs 80 x 24"},  // on row 25, below the title
      {10, 30, "Terminal too small: 30 x 10, "},
      {25, 80, ""},
  };
  TerminalPainter painter(caps_);
  Emulator emulator(kScreenRows, kScreenColumns);
  Screen screen;
  screen.set_background(kBlue);
  screen.clear();
  std::mt19937 random(777);
  for (int i = 0; i < 20; ++i) scribble(&random, &screen);
  std::string out;
  painter.paint(screen, &out);
  emulator.feed(out);
  for (const Size& size : kSizes) {
    SCOPED_TRACE(std::to_string(size.rows) + " x " + std::to_string(size.columns));
    emulator.resize(size.rows, size.columns);
    painter.set_terminal_size(size.rows, size.columns);
    out.clear();
    painter.repaint(&out);
    emulator.feed(out);
    ASSERT_TRUE(shows_model(emulator, screen, caps_, size.rows, size.columns, size.notice));
    // Someone else writes; the painter forgets and repaints.
    emulator.feed(
        "\033[0m\033[2J\033[H\033[1;33;45mstopped\r\n\033[7mand continued\033[?25h"
        "\033[999;999H\033[0;41mX");
    painter.forget_terminal();
    out.clear();
    painter.repaint(&out);
    emulator.feed(out);
    ASSERT_TRUE(shows_model(emulator, screen, caps_, size.rows, size.columns, size.notice));
    for (int i = 0; i < 5; ++i) scribble(&random, &screen);
    out.clear();
    painter.paint(screen, &out);
    emulator.feed(out);
    ASSERT_TRUE(shows_model(emulator, screen, caps_, size.rows, size.columns, size.notice));
  }
}

// Back to a column near the line's start, the cells before it unchanged: a
// carriage return and those cells written again, where that is shorter
// than the move back (a prompt's row emptied, the cursor far along it).
TEST_P(PainterOnTerminal, BackToTheLinesStartByCarriageReturn) {
  TerminalPainter painter(caps_);
  Emulator emulator(kScreenRows, kScreenColumns);
  Screen screen;
  screen.set_background(kBlue);
  screen.clear();
  screen.set_cursor_visible(false);
  std::string out;
  painter.paint(screen, &out);
  emulator.feed(out);
  screen.move_to(3, 22);
  screen.set_foreground(kYellow);
  for (char c : std::string("Enter new DDS clock frequency [MHz]: 25")) screen.put(c);
  out.clear();
  painter.paint(screen, &out);
  emulator.feed(out);
  screen.set_foreground(kLightGrey);
  screen.move_to(1, 22);
  for (int i = 0; i < kScreenColumns; ++i) screen.put(' ');
  out.clear();
  painter.paint(screen, &out);
  emulator.feed(out);
  EXPECT_TRUE(shows_model(emulator, screen, caps_, kScreenRows, kScreenColumns));
  if (caps_.line_start == "\r" && !caps_.erase_line.empty() &&
      (caps_.back_colour_erase || caps_.colours == 0)) {
    EXPECT_EQ(out, "\r  " + caps_.erase_line);
  } else {
    EXPECT_EQ(out.substr(0, 3), "\r  ");  // then blanks over the text
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, PainterOnTerminal, ::testing::ValuesIn(kTerminalTypes),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace ddsvfo
