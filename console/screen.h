// SPDX-License-Identifier: GPL-3.0-or-later
// The 80 x 25 text screen as the program sees it: a grid of cells, a cursor,
// the colours in force and the output rules of a PC text console. Every
// console backend renders this one model, so the rules live in one place and
// tests read exactly what an operator would see.
#ifndef DDSVFO_CONSOLE_SCREEN_H_
#define DDSVFO_CONSOLE_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ddsvfo {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// Colours are numbers of the PC 16-colour text palette.
enum PcColour : std::uint8_t {
  kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
  kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
  kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15,
};

struct Cell {
  char ch = ' ';
  std::uint8_t fg = kLightGrey;  // 0..15
  std::uint8_t bg = kBlack;      // 0..7
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();
  // A fresh screen that takes the place of one whose wipe() was `wipes`:
  // its wipe() goes on from there.
  explicit Screen(std::uint64_t wipes);

  // Blank in the current colours, cursor at (1, 1).
  void clear();
  // 1-based; a position off the screen is ignored.
  void move_to(int column, int row);
  void set_foreground(int colour);  // 0..15; other values are masked to 4 bits
  void set_background(int colour);  // 0..7; other values are masked to 3 bits

  // One character at the cursor in the current colours. The cursor moves
  // right and wraps from column 80 to column 1 of the next row; moving down
  // from row 25 scrolls up one row (the new row blank in the current
  // colours). 13 goes to column 1, 10 one row down, 8 one column left but not
  // past column 1, 7 rings the bell and shows nothing.
  void put(char c);
  // Each character of `text` as put() would, the plain ones a run at a time.
  void write(std::string_view text);

  void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

  // 1-based.
  const Cell& cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The characters of one row, all 80 of them.
  std::string row_text(int row) const;
  // The same without the blanks at its end.
  std::string trimmed_row_text(int row) const;
  int cursor_column() const { return column_; }
  int cursor_row() const { return row_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  bool cursor_visible() const { return cursor_visible_; }
  // How often the bell has rung since the start.
  long bells() const { return bells_; }
  // Bumped by every change of a cell; a renderer compares it to skip work.
  std::uint64_t generation() const { return generation_; }
  // The generation() of the last change of a cell of `row` (1-based): a
  // renderer reads again only the rows whose figure moved.
  std::uint64_t row_generation(int row) const { return row_generation_[row - 1]; }
  // Counts the times every cell may have changed at once (a clear, a
  // scroll): a drawer that remembers what it wrote knows it is still there
  // while this stays the same and nothing else wrote over it.
  std::uint64_t wipe() const { return wipe_; }

 private:
  void line_feed();

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_;
  int column_ = 1;
  int row_ = 1;
  std::uint8_t fg_ = kLightGrey;
  std::uint8_t bg_ = kBlack;
  bool cursor_visible_ = true;
  long bells_ = 0;
  std::uint64_t generation_ = 0;
  std::array<std::uint64_t, kScreenRows> row_generation_{};
  std::uint64_t wipe_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_SCREEN_H_
