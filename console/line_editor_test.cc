// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/memory_console.h"
#include "console/scan_codes.h"

namespace ddsvfo {
namespace {

constexpr std::uint8_t kCtrlA = 1, kCtrlD = 4, kCtrlF = 6, kBackspace = 8, kEnter = 13,
                       kCtrlS = 19, kEsc = 27;

class LineEditor : public testing::Test {
 protected:

  // Reads one line from the given keys (Enter is added).
  std::string read(std::initializer_list<std::uint8_t> codes) {
    for (std::uint8_t code : codes) keys_.push_char(code);
    keys_.push_char(kEnter);
    return front_.read_line();
  }
  std::string row(int n) { return front_.screen().row_text(n); }

  MemoryConsole keys_;
  Console front_{&keys_};
};

TEST_F(LineEditor, EchoesAtTheCursorInTheCurrentColours) {
  front_.set_background(kBlue);
  front_.set_foreground(kYellow);
  front_.move_to(5, 3);
  EXPECT_EQ(read({'a', 'B', ' ', '1'}), "aB 1");
  EXPECT_EQ(row(3).substr(0, 10), "    aB 1  ");
  EXPECT_EQ(front_.screen().cell(5, 3), (Cell{'a', kYellow, kBlue}));
  // Enter echoes CR LF.
  EXPECT_EQ(front_.screen().cursor_column(), 1);
  EXPECT_EQ(front_.screen().cursor_row(), 4);
}

TEST_F(LineEditor, BackspaceAndCtrlSEraseOneCharacterOnScreenToo) {
  EXPECT_EQ(read({'a', 'b', 'c', 'd', kBackspace, kCtrlS, 'x'}), "abx");
  EXPECT_EQ(row(1).substr(0, 5), "abx  ");
  // Nothing to erase: nothing happens, not even on screen.
  EXPECT_EQ(read({kBackspace, 'q'}), "q");
  EXPECT_EQ(row(2).substr(0, 2), "q ");
}

TEST_F(LineEditor, EscAndCtrlAEraseTheWholeLine) {
  EXPECT_EQ(read({'h', 'e', 'l', 'l', 'o', kEsc, 'h', 'i', kCtrlA, 'o', 'k'}), "ok");
  EXPECT_EQ(row(1).substr(0, 6), "ok    ");
}

TEST_F(LineEditor, CtrlDAndCtrlFBringBackThePreviousLine) {
  ASSERT_EQ(read({'1', '2', '3', '4', '5'}), "12345");
  // One character each, then a typed one takes the place of the third, and
  // Ctrl-F brings back the rest from there on.
  EXPECT_EQ(read({kCtrlD, kCtrlD, 'x', kCtrlF}), "12x45");
  EXPECT_EQ(row(2).substr(0, 6), "12x45 ");
  // The template is now "12x45"; past its end the keys do nothing.
  EXPECT_EQ(read({kCtrlF, kCtrlD, kCtrlF}), "12x45");
}

TEST_F(LineEditor, HoldsAt126Characters) {
  for (int i = 0; i < 130; ++i) keys_.push_char('a');
  keys_.push_char(kEnter);
  EXPECT_EQ(front_.read_line(), std::string(126, 'a'));
  EXPECT_EQ(row(1), std::string(80, 'a'));
  EXPECT_EQ(row(2).substr(0, 47), std::string(46, 'a') + " ");

  // Ctrl-F stops at the limit too.
  keys_.push_char('x');
  keys_.push_char('y');
  keys_.push_char(kCtrlF);
  keys_.push_char(kEnter);
  EXPECT_EQ(front_.read_line(), "xy" + std::string(124, 'a'));
}

// The key that opened a prompt starts the line: echoed in the colours in
// force, and erased or extended like any typed character.
TEST_F(LineEditor, BeginsWithTheCharactersAlreadyTyped) {
  front_.set_background(kBlue);
  front_.set_foreground(kYellow);
  front_.move_to(10, 5);
  keys_.push_char(kEnter);
  EXPECT_EQ(front_.read_line("7"), "7");
  EXPECT_EQ(front_.screen().cell(10, 5), (Cell{'7', kYellow, kBlue}));
  EXPECT_EQ(front_.screen().cursor_row(), 6);

  struct Case {
    const char* typed;
    std::initializer_list<std::uint8_t> keys;
    const char* line;
  } const cases[] = {
      {"7", {'0', '7', '4'}, "7074"},
      {"1", {kCtrlF}, "1074"},  // the template goes on after the first character
      {".", {'5'}, ".5"},
      {"7", {kBackspace, '3'}, "3"},
      {"7", {kEsc, '1'}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    front_.clear();
    for (std::uint8_t key : c.keys) keys_.push_char(key);
    keys_.push_char(kEnter);
    EXPECT_EQ(front_.read_line(c.typed), c.line);
    EXPECT_EQ(row(1).substr(0, std::string(c.line).size() + 1), std::string(c.line) + " ");
  }
}

TEST_F(LineEditor, IgnoresExtendedKeysWholeAndOtherControlCodes) {
  keys_.push_char('a');
  keys_.push_extended(scan_code::kLeft);  // 'K' if the scan code were taken as a key
  keys_.push_extended(scan_code::kF1);    // ';'
  keys_.push_char('\t');
  keys_.push_char('\a');
  keys_.push_char('b');
  keys_.push_char(200);  // codes up to 255 are characters
  keys_.push_char(kEnter);
  EXPECT_EQ(front_.read_line(), "ab\xC8");
  EXPECT_EQ(row(1).substr(0, 4), "ab\xC8 ");
  EXPECT_EQ(front_.screen().bells(), 0);
}

}  // namespace
}  // namespace ddsvfo
