/*
 * Checks by table how curses key codes become PC key codes, and how PC colour numbers become
 * curses colours. The translation takes a key and a callable that hands over the next waiting
 * input, or -1 when there is none. The first test's callable has nothing to give, so its results
 * rest on the key alone; the second draws on a queue and also checks what is left in it.
 */
#include "console/curses_translate.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace ddsvfo {
namespace {

namespace k = curses_key;
namespace s = scan_code;

// The first member tells extended keys from characters, so a scan code never compares equal to a
// character with the same number.
constexpr PcKey plain(std::uint8_t code) { return PcKey{false, code, false}; }
constexpr PcKey scan(std::uint8_t code, bool shift = false) { return PcKey{true, code, shift}; }
// A key without a PC counterpart still gives this extended key, with shift false even for
// Shift+F1. Ctrl-@ gives it too: a plain 0 would tell Console::read_line that a scan code follows.
constexpr PcKey kUnmapped = PcKey{true, s::kUnmapped, false};

TEST(TranslateKey, GivesPcCodesForTheTerminalsKeys) {
  struct Case {
    const char* name;
    // An int, since curses key codes such as 0x230 do not fit in a byte.
    int key;
    PcKey expected;
  } kCases[] = {
      {"F1", k::kF0 + 1, scan(s::kF1)},           {"F8", k::kF0 + 8, scan(s::kF8)},
      {"F9", k::kF0 + 9, scan(s::kF9)},           {"F10", k::kF0 + 10, scan(s::kF10)},
      {"Home", k::kHome, scan(s::kHome)},         {"Up", k::kUp, scan(s::kUp)},
      {"PgUp", k::kPageUp, scan(s::kPageUp)},     {"Left", k::kLeft, scan(s::kLeft)},
      {"Right", k::kRight, scan(s::kRight)},      {"End", k::kEnd, scan(s::kEnd)},
      {"Down", k::kDown, scan(s::kDown)},         {"PgDn", k::kPageDown, scan(s::kPageDown)},
      {"Insert", k::kInsert, scan(s::kInsert)},   {"Delete", k::kDelete, scan(s::kDelete)},
      {"Shift+Left", k::kShiftLeft, scan(s::kLeft, true)},
      {"Shift+Right", k::kShiftRight, scan(s::kRight, true)},
      {"Shift+Home", k::kShiftHome, scan(s::kHome, true)},
      {"Shift+Up", k::kShiftUp, scan(s::kUp, true)},
      {"Shift+PgUp", k::kShiftPageUp, scan(s::kPageUp, true)},
      {"Shift+End", k::kShiftEnd, scan(s::kEnd, true)},
      {"Shift+Down", k::kShiftDown, scan(s::kDown, true)},
      {"Shift+PgDn", k::kShiftPageDown, scan(s::kPageDown, true)},
      {"Shift+Insert", k::kShiftInsert, scan(s::kInsert, true)},
      {"Shift+Delete", k::kShiftDelete, scan(s::kDelete, true)},
      {"F11", k::kF0 + 11, kUnmapped},      {"F12", k::kF0 + 12, kUnmapped},
      {"Shift+F1", k::kF0 + 13, kUnmapped}, {"a run-time key (Ctrl+Right)", 0x230, kUnmapped},
      {"Ctrl-@", 0, kUnmapped},
      {"letter", 'a', plain('a')},          {"Enter", 13, plain(13)},
      {"keypad Enter", k::kEnter, plain(13)}, {"DEL", 127, plain(8)},
      {"Backspace key", k::kBackspace, plain(8)}, {"Ctrl-H", 8, plain(8)},
      {"Ctrl-S", 19, plain(19)},            {"8-bit byte", 0xE9, plain(0xE9)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const PcKey got = translate_key(c.key, [] { return -1; });
    EXPECT_EQ(got, c.expected);
  }
}

// One byte waiting after the Esc is enough to make the result unmapped; only an empty queue gives
// plain 27.
TEST(TranslateKey, TellsALoneEscFromAltAndUnknownSequences) {
  struct Case {
    const char* name;
    std::vector<int> after_esc;  // input already waiting after the Esc
    PcKey expected;
    std::size_t left;  // bytes that remain for the next key
  } kCases[] = {
      {"lone Esc", {}, plain(27), 0},
      {"Alt+a", {'a'}, kUnmapped, 0},
      {"Alt+A then b", {'A', 'b'}, kUnmapped, 1},
      {"Alt+Esc", {27}, kUnmapped, 0},
      {"unknown CSI", {'[', '1', ';', '5', 'C', 'x'}, kUnmapped, 1},
      {"unknown SS3", {'O', 'P', 'x'}, kUnmapped, 1},
      {"Linux F-key form", {'[', '[', 'A', 'x'}, kUnmapped, 1},
      {"CSI cut short", {'[', '2'}, kUnmapped, 0},
      {"Alt+[ alone", {'['}, kUnmapped, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::deque<int> input(c.after_esc.begin(), c.after_esc.end());
    // Captured by reference, so the queue shows afterwards how much the translation took.
    const PcKey got = translate_key(27, [&input] {
      if (input.empty()) return -1;
      const int next = input.front();
      input.pop_front();
      return next;
    });
    EXPECT_EQ(got, c.expected);
    // In the unknown CSI case "[1;5C" is taken up to its final 'C' and 'x' stays, so 1 is left.
    // Taking less would let the tail arrive as typed characters; taking more would swallow the
    // next key.
    EXPECT_EQ(input.size(), c.left);
  }
}

// Red and blue trade bits 4 and 1, so PC 3 becomes 6. With 8 colours PC 9 is {4, true}, the base
// colour plus the flag; with 16 or more it is 4 + 8 = 12 and the flag stays false.
TEST(CursesColour, SwapsRedAndBlueAndShowsBrightColoursByTheTerminalsMeans) {
  struct Case {
    int pc;
    int colours;
    CursesColour expected;
  } kCases[] = {
      // curses: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
      {0, 8, {0, false}},   {1, 8, {4, false}},   {2, 8, {2, false}},  {3, 8, {6, false}},
      {4, 8, {1, false}},   {5, 8, {5, false}},   {6, 8, {3, false}},  {7, 8, {7, false}},
      {8, 8, {0, true}},    {9, 8, {4, true}},    {10, 8, {2, true}},  {12, 8, {1, true}},
      {14, 8, {3, true}},   {15, 8, {7, true}},
      {1, 256, {4, false}}, {7, 256, {7, false}}, {8, 16, {8, false}}, {9, 256, {12, false}},
      {10, 256, {10, false}}, {11, 256, {14, false}}, {14, 256, {11, false}},
      {15, 256, {15, false}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "PC " << c.pc << ", " << c.colours << " colours");
    EXPECT_EQ(curses_colour(c.pc, c.colours), c.expected);
  }
}

}  // namespace
}  // namespace ddsvfo
