// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/screen.h"

namespace ddsvfo {

// Keeps the grid, cursor and colours that put() and write() share. Between calls the cursor stays
// on the screen, because a full row wraps at once, and wraps and newlines both go through
// line_feed(). Each cell written advances generation_ and stamps its row, while a clear or scroll
// stamps all rows and advances wipe_.
Screen::Screen() { clear(); }

// clear() adds one, so wipe() ends at wipes + 1 and differs from the replaced screen's count.
Screen::Screen(std::uint64_t wipes) : wipe_(wipes) { clear(); }

void Screen::clear() {
  for (auto& row : cells_) row.fill(Cell{' ', fg_, bg_});
  column_ = 1;
  row_ = 1;
  row_generation_.fill(++generation_);
  ++wipe_;
}

void Screen::move_to(int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  column_ = column;
  row_ = row;
}

void Screen::set_foreground(int colour) { fg_ = static_cast<std::uint8_t>(colour & 0x0F); }

void Screen::set_background(int colour) { bg_ = static_cast<std::uint8_t>(colour & 0x07); }

void Screen::line_feed() {
  if (row_ < kScreenRows) {
    ++row_;
    return;
  }
  // Going from the top down reads each row before it is overwritten.
  for (int r = 0; r + 1 < kScreenRows; ++r) cells_[r] = cells_[r + 1];
  cells_[kScreenRows - 1].fill(Cell{' ', fg_, bg_});
  row_generation_.fill(++generation_);
  ++wipe_;
}

void Screen::put(char c) {
  switch (c) {
    case '\a':
      ++bells_;
      return;
    case '\r':
      column_ = 1;
      return;
    case '\n':
      line_feed();
      return;
    case '\b':
      if (column_ > 1) --column_;
      return;
    default:
      break;
  }
  cells_[row_ - 1][column_ - 1] = Cell{c, fg_, bg_};
  row_generation_[row_ - 1] = ++generation_;
  if (++column_ > kScreenColumns) {
    column_ = 1;
    line_feed();
  }
}

namespace {

bool is_control(char c) { return c == '\a' || c == '\r' || c == '\n' || c == '\b'; }

}  // namespace

void Screen::write(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_control(text[i])) {
      put(text[i++]);
      continue;
    }
    // The plain characters up to the row's end, in the current colours.
    const std::size_t room = static_cast<std::size_t>(kScreenColumns - column_ + 1);
    // Ends at 1 or more, as text[i] is plain and room is at least 1, so the loop advances.
    std::size_t n = 0;
    while (n < room && i + n < text.size() && !is_control(text[i + n])) ++n;
    Cell* cell = &cells_[row_ - 1][column_ - 1];
    for (std::size_t k = 0; k < n; ++k) cell[k] = Cell{text[i + k], fg_, bg_};
    // Counts one per character, as n calls of put() would.
    generation_ += n;
    row_generation_[row_ - 1] = generation_;
    column_ += static_cast<int>(n);
    i += n;
    if (column_ > kScreenColumns) {
      column_ = 1;
      line_feed();
    }
  }
}

std::string Screen::row_text(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (const Cell& cell : cells_[row - 1]) text.push_back(cell.ch);
  return text;
}

std::string Screen::trimmed_row_text(int row) const {
  std::string text = row_text(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace ddsvfo
