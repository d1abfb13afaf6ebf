// SPDX-License-Identifier: GPL-3.0-or-later
// The output half of the real terminal: turns the 80 x 25 screen model into
// the bytes that make a terminal show it, given the terminal's capabilities
// (filled from terminfo by the terminal console). It remembers what the
// terminal shows, its attributes and its cursor, and writes only the cells
// that changed: a tuning step that changes one digit of the red line is a
// backspace and the digit, since the terminal is still white on red from the
// step before. No curses here, so it runs in tests against a terminal
// emulator.
#ifndef DDSVFO_TERM_TERMINAL_PAINTER_H_
#define DDSVFO_TERM_TERMINAL_PAINTER_H_

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "console/screen.h"

namespace ddsvfo {

// What the painter needs of a terminal, as terminfo describes it. Strings
// are ready to write (parameters applied, padding removed); an empty string
// or function means the terminal lacks the capability. Positions are 0-based.
struct TerminalCapabilities {
  int colours = 0;                 // 0: no colours (then bold and reverse video stand in)
  bool back_colour_erase = false;  // bce: a clear fills with the background colour
  bool move_in_standout = false;   // msgr: moving with attributes set is safe
  bool auto_margins = false;       // am
  bool late_wrap = false;          // xenl: no wrap until the next character

  std::string exit_attributes;  // sgr0; the colours count as unknown after it
  std::string bold, reverse;
  std::string clear;       // clear the screen, cursor to the top left
  std::string erase_line;  // el: clear to the end of the line, the cursor stays
  std::string hide_cursor, show_cursor;
  std::string ring;
  std::string line_start;
  std::string left1, right1, up1, down1;  // one cell

  std::function<std::string(int row, int column)> goto_cell;    // required
  std::function<std::string(int column)> goto_column;           // hpa
  std::function<std::string(int row)> goto_row;                 // vpa
  std::function<std::string(int count)> left, right, up, down;  // cub, cuf, cuu, cud
  // curses colour numbers (1 red, 4 blue; 8..15 bright where colours >= 16).
  std::function<std::string(int colour)> foreground, background;
  // sgr: all attributes off, then bold and reverse as given.
  std::function<std::string(bool bold, bool reverse)> attributes;
};

class TerminalPainter {
 public:
  // REQUIRES: caps.goto_cell is set.
  explicit TerminalPainter(TerminalCapabilities caps);

  // The terminal's size now; a change forgets what it shows. The model is
  // shown at the top left, what fits of it; the rest of a larger terminal is
  // blue. A terminal of fewer than 80 columns or 24 rows (the 25th row is
  // empty on every screen) shows, drawn over the last visible row of the
  // model, the notice "Terminal too small: C x R, needs 80 x 24" in white on
  // red, cut to fit, until it is large enough.
  void set_terminal_size(int rows, int columns);

  // Forgets the terminal's content, attributes and cursor: the next paint
  // sets them all again, every cell. For after a resize, or when something
  // else may have written to the terminal (the program was stopped and
  // continued).
  void forget_terminal();

  // Appends to `out` what makes the terminal show `screen` (its cells, its
  // cursor and its visibility) and rings the bell for each bell rung since
  // the last paint. Nothing when nothing changed.
  void paint(const Screen& screen, std::string* out);
  // The same for the screen last painted (after forget_terminal).
  void repaint(std::string* out);

 private:
  // A cell as the terminal shows it: the glyph, curses colours (kDefault:
  // the terminal's own) and the attributes. A blank without reverse video
  // looks the same in any foreground, so its foreground is kAny.
  struct Look {
    char ch = ' ';
    std::uint8_t fg = kDefault;
    std::uint8_t bg = kDefault;
    std::uint8_t flags = kUnknown;
    // One comparison of all four bytes: the painter compares whole rows.
    bool operator==(const Look& other) const {
      return std::bit_cast<std::uint32_t>(*this) == std::bit_cast<std::uint32_t>(other);
    }
  };
  // The terminal's attributes in force.
  struct Pen {
    bool known = false;
    std::uint8_t fg = kDefault;
    std::uint8_t bg = kDefault;
    bool bold = false;
    bool reverse = false;
  };
  static constexpr std::uint8_t kDefault = 0xFF;
  static constexpr std::uint8_t kAny = 0xFE;
  static constexpr std::uint8_t kBold = 1, kReverse = 2, kUnknown = 0x80;

  Look colours_of(int pc_fg, int pc_bg) const;
  Look look_of(const Cell& cell) const;
  Look background_blank() const;
  bool pen_fits(const Look& look) const;
  // What the terminal should show on `row`: the model, or on the notice's
  // row the notice over it.
  const std::array<Look, kScreenColumns>& target(int row) const {
    return row == notice_row_ ? notice_ : wanted_[row];
  }
  void update_notice();
  bool scrolls_at(int row, int column) const;

  // The rows (of the first `rows`, `columns` wide) that differ from what the
  // terminal shows; all of them after clearing the screen, which it does
  // when drawing what is not background then costs less.
  std::array<bool, kScreenRows> rows_to_draw(int rows, int columns, std::string* out);
  // Whether the first `columns` cells of `row` show its target.
  bool row_shown(int row, int columns) const;
  // Draws the cells of `row` that differ, erasing to the line's end where
  // that is shorter than blanks.
  void draw_row(int row, int columns, const Look& blank, std::string* out);
  // From (row, column) on, where `row` is background to its end: erases the
  // rest of the line when that is shorter than the blanks it replaces. True
  // when it did.
  bool erased_rest(int row, int column, int columns, const Look& blank, std::string* out);
  // The attributes to draw the cell at (row, column) with: its own, or for a
  // blank, which fits any foreground, those of the text after it.
  const Look& pen_for(int row, int column, int columns) const;
  // The cursor where the model has it, shown; nothing while it is hidden.
  void place_cursor(std::string* out);
  void clear_screen(std::string* out);
  void fill_outside(std::string* out);
  // Draws `look` at (row, column), switching the attributes to `pen` if
  // they do not fit it (pen fits look).
  void draw(int row, int column, const Look& look, const Look& pen, std::string* out);
  void put_glyph(char ch, std::string* out);
  void move_to(int row, int column, std::string* out);
  std::string cheapest_move(int row, int column) const;
  std::optional<std::string> horizontal_move(int from, int to) const;
  std::optional<std::string> vertical_move(int from, int to) const;
  void set_pen(const Look& look, std::string* out);
  // A parametrised capability's string, expanded once.
  const std::string& memo(int which, int a, int b) const;

  TerminalCapabilities caps_;
  bool can_bold_ = false;
  bool can_reverse_ = false;
  bool can_clear_ = false;
  bool can_erase_line_ = false;
  std::array<std::array<Look, 8>, 16> colours_;  // of each PC colour pair
  int rows_ = kScreenRows;
  int columns_ = kScreenColumns;
  // The small-terminal notice: its row (0-based; -1 for none) and text, and
  // that row as it should look.
  int notice_row_ = -1;
  std::string notice_text_;
  std::array<Look, kScreenColumns> notice_;

  // The model as last painted, each row with the model's row_generation
  // then, and as the terminal should show it.
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> model_;
  std::array<std::uint64_t, kScreenRows> model_generation_{};
  std::array<std::array<Look, kScreenColumns>, kScreenRows> wanted_;
  bool wanted_valid_ = false;
  std::uint64_t generation_ = 0;
  long bells_ = 0;
  bool wanted_cursor_visible_ = true;
  int wanted_cursor_row_ = 0;
  int wanted_cursor_column_ = 0;
  bool dirty_ = true;  // wanted_ or the wanted cursor changed since the last paint

  // What the terminal shows; meaningful while known_. A row not `stale_`
  // shows its target(): only the stale ones are compared and drawn, so a
  // key that changes one row reads the memory of that row alone.
  bool known_ = false;
  std::array<std::array<Look, kScreenColumns>, kScreenRows> shown_;
  std::array<bool, kScreenRows> stale_{};
  bool outside_unknown_ = true;  // the part of a larger terminal beside and below
  Pen pen_;
  bool cursor_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  int cursor_visible_ = -1;  // -1 unknown

  mutable std::unordered_map<std::uint32_t, std::string> memo_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_TERM_TERMINAL_PAINTER_H_
