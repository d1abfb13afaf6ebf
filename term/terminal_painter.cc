// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/terminal_painter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "term/colour_map.h"

namespace ddsvfo {

namespace {

// The parameters of a plain SGR sequence (ESC [ digits and ';' m), or
// nullopt for anything else.
std::optional<std::string_view> sgr_parameters(std::string_view s) {
  if (s.size() < 3 || s[0] != '\033' || s[1] != '[' || s.back() != 'm') return std::nullopt;
  const std::string_view parameters = s.substr(2, s.size() - 3);
  for (char c : parameters) {
    if ((c < '0' || c > '9') && c != ';') return std::nullopt;
  }
  return parameters;
}

// Appends `pieces` to `out`, joining runs of adjacent SGR sequences into one
// ("\E[1m" "\E[37m" "\E[41m" become "\E[1;37;41m"): ECMA-48 lets one SGR
// carry any number of parameters, applied in order. A piece that ends in a
// plain SGR (xterm's sgr0 is "\E(B\E[m") joins with the SGRs after it;
// anything else passes through unchanged and in place.
void append_joined(std::span<const std::string_view> pieces, std::string* out) {
  std::string parameters;
  bool open = false;
  auto add = [&](std::string_view p) {
    if (open) parameters.push_back(';');
    // An empty parameter list means 0, which must stay explicit once joined.
    parameters.append(p.empty() ? std::string_view("0") : p);
    open = true;
  };
  auto flush = [&] {
    if (!open) return;
    out->append("\033[");
    out->append(parameters);
    out->push_back('m');
    parameters.clear();
    open = false;
  };
  for (std::string_view piece : pieces) {
    if (piece.empty()) continue;
    if (const auto p = sgr_parameters(piece)) {
      add(*p);
      continue;
    }
    flush();
    const std::size_t last = piece.rfind('\033');
    const auto tail =
        last == std::string_view::npos ? std::nullopt : sgr_parameters(piece.substr(last));
    if (tail) {
      out->append(piece.substr(0, last));
      add(*tail);
    } else {
      out->append(piece);
    }
  }
  flush();
}

std::string repeated(const std::string& s, int count) {
  std::string r;
  r.reserve(s.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) r += s;
  return r;
}

void keep_shorter(std::optional<std::string>* best, std::string candidate) {
  if (!*best || candidate.size() < (*best)->size()) *best = std::move(candidate);
}

// The smallest terminal that shows every screen whole: row 25 is empty on
// all of them.
constexpr int kSmallestColumns = kScreenColumns;
constexpr int kSmallestRows = kScreenRows - 1;

// The parametrised capabilities, as the memo knows them.
enum Which : std::uint32_t { kCup, kHpa, kVpa, kCub, kCuf, kCuu, kCud, kSetaf, kSetab, kSgr };

}  // namespace

TerminalPainter::TerminalPainter(TerminalCapabilities caps) : caps_(std::move(caps)) {
  can_bold_ = !caps_.bold.empty() || static_cast<bool>(caps_.attributes);
  can_reverse_ = !caps_.reverse.empty() || static_cast<bool>(caps_.attributes);
  // A cleared screen shows the background only where erasing uses the
  // background colour, or where there are no colours at all.
  can_clear_ = !caps_.clear.empty() && (caps_.back_colour_erase || caps_.colours == 0);
  can_erase_line_ = !caps_.erase_line.empty() && (caps_.back_colour_erase || caps_.colours == 0);
  // A line feed is no plain "down" where the tty may add a carriage return.
  if (caps_.down1 == "\n") caps_.down1.clear();
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) colours_[fg][bg] = colours_of(fg, bg);
  }
}

const std::string& TerminalPainter::memo(int which, int a, int b) const {
  const std::uint32_t key = (static_cast<std::uint32_t>(which) << 24) |
                            (static_cast<std::uint32_t>(a & 0xFFF) << 12) |
                            static_cast<std::uint32_t>(b & 0xFFF);
  auto it = memo_.find(key);
  if (it != memo_.end()) return it->second;
  std::string s;
  switch (which) {
    case kCup:
      s = caps_.goto_cell(a, b);
      break;
    case kHpa:
      if (caps_.goto_column) s = caps_.goto_column(a);
      break;
    case kVpa:
      if (caps_.goto_row) s = caps_.goto_row(a);
      break;
    case kCub:
      if (caps_.left) s = caps_.left(a);
      break;
    case kCuf:
      if (caps_.right) s = caps_.right(a);
      break;
    case kCuu:
      if (caps_.up) s = caps_.up(a);
      break;
    case kCud:
      if (caps_.down) s = caps_.down(a);
      break;
    case kSetaf:
      if (caps_.foreground) s = caps_.foreground(a);
      break;
    case kSetab:
      if (caps_.background) s = caps_.background(a);
      break;
    case kSgr:
      if (caps_.attributes) s = caps_.attributes(a != 0, b != 0);
      break;
    default:
      break;
  }
  return memo_.emplace(key, std::move(s)).first->second;
}

void TerminalPainter::set_terminal_size(int rows, int columns) {
  if (rows == rows_ && columns == columns_) return;
  rows_ = rows;
  columns_ = columns;
  notice_row_ = -1;
  notice_text_.clear();
  if ((columns < kSmallestColumns || rows < kSmallestRows) && rows > 0 && columns > 0) {
    notice_row_ = std::min(rows, kScreenRows) - 1;
    notice_text_ = "Terminal too small: " + std::to_string(columns) + " x " +
                   std::to_string(rows) + ", needs " + std::to_string(kSmallestColumns) +
                   " x " + std::to_string(kSmallestRows);
    // Short of the last column, whose writing may scroll the terminal.
    const int room = std::min(columns, kScreenColumns) - 1;
    if (static_cast<int>(notice_text_.size()) > room) notice_text_.resize(std::max(room, 0));
  }
  forget_terminal();
}

void TerminalPainter::update_notice() {
  if (notice_row_ < 0) return;
  notice_ = wanted_[notice_row_];
  for (std::size_t i = 0; i < notice_text_.size(); ++i) {
    notice_[i] = look_of(Cell{notice_text_[i], kWhite, kRed});
  }
}

void TerminalPainter::forget_terminal() {
  known_ = false;
  pen_ = Pen{};
  cursor_known_ = false;
  cursor_visible_ = -1;
  outside_unknown_ = true;
}

TerminalPainter::Look TerminalPainter::colours_of(int pc_fg, int pc_bg) const {
  Look look;
  look.ch = 'x';
  look.flags = 0;
  bool bold = false;
  if (caps_.colours > 0) {
    const TerminalColour fg = terminal_colour(pc_fg, caps_.colours);
    look.fg = static_cast<std::uint8_t>(fg.colour);
    look.bg = static_cast<std::uint8_t>(terminal_colour(pc_bg, caps_.colours).colour);
    bold = fg.bold;
  } else {
    // No colours: bright text is bold, and the red line stands out in
    // reverse video.
    bold = (pc_fg & 8) != 0;
    if (pc_bg != kBlack && pc_bg != kBlue && can_reverse_) look.flags |= kReverse;
  }
  if (bold && can_bold_) look.flags |= kBold;
  return look;
}

TerminalPainter::Look TerminalPainter::look_of(const Cell& cell) const {
  Look look = colours_[cell.fg & 15][cell.bg & 7];
  const unsigned char c = static_cast<unsigned char>(cell.ch);
  // Only printable ASCII has one known glyph on every terminal.
  look.ch = (c >= 32 && c < 127) ? cell.ch : '?';
  if (look.ch == ' ' && (look.flags & kReverse) == 0) {
    look.fg = kAny;
    look.flags = 0;
  }
  return look;
}

TerminalPainter::Look TerminalPainter::background_blank() const {
  return look_of(Cell{' ', kLightGrey, kBlue});
}

bool TerminalPainter::pen_fits(const Look& look) const {
  if (!pen_.known || pen_.bg != look.bg || pen_.reverse != ((look.flags & kReverse) != 0)) {
    return false;
  }
  return look.fg == kAny || (pen_.fg == look.fg && pen_.bold == ((look.flags & kBold) != 0));
}

void TerminalPainter::paint(const Screen& screen, std::string* out) {
  if (screen.bells() < bells_) bells_ = screen.bells();  // a fresh model
  for (; bells_ < screen.bells(); ++bells_) out->append(caps_.ring);

  // A generation below the last one painted belongs to a fresh model.
  if (screen.generation() < generation_) wanted_valid_ = false;
  if (!wanted_valid_ || screen.generation() != generation_) {
    static_assert(sizeof(Cell) == 3, "rows of cells are compared as bytes");
    for (int row = 0; row < kScreenRows; ++row) {
      const std::uint64_t row_generation = screen.row_generation(row + 1);
      if (wanted_valid_ && row_generation == model_generation_[row]) continue;
      model_generation_[row] = row_generation;
      const Cell* cells = &screen.cell(1, row + 1);
      if (wanted_valid_ && std::memcmp(cells, model_[row].data(), sizeof model_[row]) == 0)
        continue;
      std::memcpy(model_[row].data(), cells, sizeof model_[row]);
      for (int column = 0; column < kScreenColumns; ++column) {
        wanted_[row][column] = look_of(cells[column]);
      }
      stale_[row] = true;
      dirty_ = true;
    }
    wanted_valid_ = true;
    generation_ = screen.generation();
  }
  if (screen.cursor_visible() != wanted_cursor_visible_ ||
      screen.cursor_row() - 1 != wanted_cursor_row_ ||
      screen.cursor_column() - 1 != wanted_cursor_column_) {
    wanted_cursor_visible_ = screen.cursor_visible();
    wanted_cursor_row_ = screen.cursor_row() - 1;
    wanted_cursor_column_ = screen.cursor_column() - 1;
    dirty_ = true;
  }
  repaint(out);
}

void TerminalPainter::repaint(std::string* out) {
  if (!wanted_valid_ || (known_ && !dirty_)) return;
  dirty_ = false;
  update_notice();
  if (!wanted_cursor_visible_ && cursor_visible_ != 0 && !caps_.hide_cursor.empty()) {
    out->append(caps_.hide_cursor);
    cursor_visible_ = 0;
  }

  const int rows = std::min(rows_, kScreenRows);
  const int columns = std::min(columns_, kScreenColumns);
  if (!known_) {
    if (can_clear_) {
      clear_screen(out);
    } else {
      for (auto& row : shown_) row.fill(Look{});  // unknown: every cell is drawn
    }
    stale_.fill(true);
    known_ = true;
  }
  const std::array<bool, kScreenRows> differs = rows_to_draw(rows, columns, out);
  const Look blank = background_blank();
  for (int row = 0; row < rows; ++row) {
    if (!differs[row]) continue;
    draw_row(row, columns, blank, out);
    // A cell left undrawn (the last one of a terminal that would scroll)
    // keeps its row stale.
    stale_[row] = !row_shown(row, columns);
  }
  if (outside_unknown_) fill_outside(out);
  place_cursor(out);
}

std::array<bool, kScreenRows> TerminalPainter::rows_to_draw(int rows, int columns,
                                                            std::string* out) {
  std::array<bool, kScreenRows> differs{};
  int rows_differing = 0;
  for (int row = 0; row < rows; ++row) {
    differs[row] = stale_[row] && !row_shown(row, columns);
    if (!differs[row]) stale_[row] = false;
    rows_differing += differs[row];
  }
  if (can_clear_ && rows_differing > rows / 2) {
    // After a big change (a help page, say) clearing and drawing what is
    // not background costs less than drawing every changed cell.
    const Look blank = background_blank();
    int changed = 0, not_blank = 0;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns; ++column) {
        changed += target(row)[column] != shown_[row][column];
        not_blank += target(row)[column] != blank;
      }
    }
    if (not_blank + static_cast<int>(caps_.clear.size()) + 8 < changed) {
      clear_screen(out);
      differs.fill(true);
    }
  }
  return differs;
}

bool TerminalPainter::row_shown(int row, int columns) const {
  return std::memcmp(target(row).data(), shown_[row].data(),
                     sizeof(Look) * static_cast<std::size_t>(columns)) == 0;
}

void TerminalPainter::draw_row(int row, int columns, const Look& blank, std::string* out) {
  // Where the row is background to its end, erasing the line may be
  // shorter than writing blanks.
  int tail = columns;
  while (can_erase_line_ && tail > 0 && target(row)[tail - 1] == blank) --tail;
  for (int column = 0; column < columns; ++column) {
    const Look& want = target(row)[column];
    if (want == shown_[row][column]) continue;
    if (column >= tail && erased_rest(row, column, columns, blank, out)) break;
    draw(row, column, want, pen_for(row, column, columns), out);
  }
}

bool TerminalPainter::erased_rest(int row, int column, int columns, const Look& blank,
                                  std::string* out) {
  int last = column;
  for (int c = column; c < columns; ++c) {
    if (shown_[row][c] != blank) last = c;
  }
  if (static_cast<std::size_t>(last - column + 1) <= caps_.erase_line.size()) return false;
  move_to(row, column, out);
  set_pen(blank, out);
  out->append(caps_.erase_line);
  for (int c = column; c < kScreenColumns; ++c) shown_[row][c] = blank;
  return true;
}

const TerminalPainter::Look& TerminalPainter::pen_for(int row, int column, int columns) const {
  // A blank takes any foreground: the one of the text drawn after it, so
  // that the colours change once for both.
  const Look& want = target(row)[column];
  for (int next = column + 1; want.fg == kAny && next < columns; ++next) {
    const Look& ahead = target(row)[next];
    if (ahead == shown_[row][next] || ahead.bg != want.bg ||
        (ahead.flags & kReverse) != (want.flags & kReverse)) {
      break;
    }
    if (ahead.fg != kAny) return ahead;
  }
  return want;
}

void TerminalPainter::place_cursor(std::string* out) {
  if (!wanted_cursor_visible_) return;
  move_to(std::min(wanted_cursor_row_, rows_ - 1), std::min(wanted_cursor_column_, columns_ - 1),
          out);
  if (cursor_visible_ != 1 && !caps_.show_cursor.empty()) {
    out->append(caps_.show_cursor);
    cursor_visible_ = 1;
  }
}

void TerminalPainter::clear_screen(std::string* out) {
  const Look blank = background_blank();
  set_pen(blank, out);
  out->append(caps_.clear);
  for (auto& row : shown_) row.fill(blank);
  stale_.fill(true);
  cursor_known_ = true;
  cursor_row_ = 0;
  cursor_column_ = 0;
  outside_unknown_ = false;
}

// Where clearing cannot paint the background, the part of a larger terminal
// beside and below the model is written with blanks.
void TerminalPainter::fill_outside(std::string* out) {
  outside_unknown_ = false;
  const Look blank = background_blank();
  for (int row = 0; row < rows_; ++row) {
    const int first = row < kScreenRows ? kScreenColumns : 0;
    if (first >= columns_) continue;
    move_to(row, first, out);
    set_pen(blank, out);
    for (int column = first; column < columns_; ++column) {
      if (scrolls_at(row, column)) break;
      put_glyph(' ', out);
    }
  }
}

bool TerminalPainter::scrolls_at(int row, int column) const {
  // Writing the last cell of a terminal that wraps at once scrolls it.
  return caps_.auto_margins && !caps_.late_wrap && row == rows_ - 1 && column == columns_ - 1;
}

void TerminalPainter::draw(int row, int column, const Look& look, const Look& pen,
                           std::string* out) {
  if (scrolls_at(row, column)) return;
  move_to(row, column, out);
  if (!pen_fits(look)) set_pen(pen, out);
  put_glyph(look.ch, out);
  shown_[row][column] = look;
}

void TerminalPainter::put_glyph(char ch, std::string* out) {
  out->push_back(ch);
  // After the last column the cursor waits to wrap, or has wrapped: where
  // it is depends on the terminal, so the next move is absolute.
  if (++cursor_column_ >= columns_) cursor_known_ = false;
}

void TerminalPainter::move_to(int row, int column, std::string* out) {
  if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
  std::string move = cheapest_move(row, column);
  // Writing again the few cells up to the target, from the cursor or from
  // the line's start after a carriage return, can be shorter than a move.
  if (cursor_known_ && row == cursor_row_ && row < kScreenRows && column <= kScreenColumns) {
    auto rewritable = [&](int from) {
      for (int c = from; c < column; ++c) {
        const Look& s = shown_[row][c];
        if (!(s == target(row)[c] && (s.flags & kUnknown) == 0 && pen_fits(s))) return false;
      }
      return true;
    };
    auto rewrite = [&](int from) {
      for (int c = from; c < column; ++c) out->push_back(shown_[row][c].ch);
      cursor_column_ = column;
    };
    if (column > cursor_column_ &&
        static_cast<std::size_t>(column - cursor_column_) < move.size() &&
        rewritable(cursor_column_)) {
      rewrite(cursor_column_);
      return;
    }
    const bool plain_pen = !pen_.known || caps_.move_in_standout ||
                           !(pen_.bold || pen_.reverse || pen_.fg != kDefault || pen_.bg != kDefault);
    if (column < cursor_column_ && !caps_.line_start.empty() && plain_pen &&
        caps_.line_start.size() + static_cast<std::size_t>(column) < move.size() &&
        rewritable(0)) {
      out->append(caps_.line_start);
      rewrite(0);
      return;
    }
  }
  if (!caps_.move_in_standout && pen_.known &&
      (pen_.bold || pen_.reverse || pen_.fg != kDefault || pen_.bg != kDefault)) {
    out->append(caps_.exit_attributes);
    pen_ = Pen{true, kDefault, kDefault, false, false};
  }
  out->append(move);
  cursor_known_ = true;
  cursor_row_ = row;
  cursor_column_ = column;
}

std::string TerminalPainter::cheapest_move(int row, int column) const {
  std::optional<std::string> best = memo(kCup, row, column);
  if (!cursor_known_) return *best;
  const auto across = horizontal_move(cursor_column_, column);
  if (row == cursor_row_) {
    if (across) keep_shorter(&best, *across);
  } else if (const auto down = vertical_move(cursor_row_, row)) {
    if (across) keep_shorter(&best, *down + *across);
  }
  if (!caps_.line_start.empty()) {
    const auto from_left = horizontal_move(0, column);
    const auto down =
        row == cursor_row_ ? std::optional<std::string>("") : vertical_move(cursor_row_, row);
    if (from_left && down) keep_shorter(&best, caps_.line_start + *down + *from_left);
  }
  return *best;
}

std::optional<std::string> TerminalPainter::horizontal_move(int from, int to) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  const int distance = std::abs(to - from);
  const std::string& one = to < from ? caps_.left1 : caps_.right1;
  if (!one.empty() && one.size() * static_cast<std::size_t>(distance) < 16) {
    keep_shorter(&best, repeated(one, distance));
  }
  if (const std::string& n = memo(to < from ? kCub : kCuf, distance, 0); !n.empty()) {
    keep_shorter(&best, n);
  }
  if (const std::string& a = memo(kHpa, to, 0); !a.empty()) keep_shorter(&best, a);
  return best;
}

std::optional<std::string> TerminalPainter::vertical_move(int from, int to) const {
  if (from == to) return std::string();
  std::optional<std::string> best;
  const int distance = std::abs(to - from);
  const std::string& one = to < from ? caps_.up1 : caps_.down1;
  if (!one.empty() && one.size() * static_cast<std::size_t>(distance) < 16) {
    keep_shorter(&best, repeated(one, distance));
  }
  if (const std::string& n = memo(to < from ? kCuu : kCud, distance, 0); !n.empty()) {
    keep_shorter(&best, n);
  }
  if (const std::string& a = memo(kVpa, to, 0); !a.empty()) keep_shorter(&best, a);
  return best;
}

void TerminalPainter::set_pen(const Look& look, std::string* out) {
  if (pen_fits(look)) return;
  const bool any_fg = look.fg == kAny;
  const bool bold = !any_fg && (look.flags & kBold) != 0;
  const bool reverse = (look.flags & kReverse) != 0;
  const std::string_view no_colour;

  // The colours, after everything was reset.
  const std::string_view fg =
      any_fg || look.fg == kDefault ? no_colour : std::string_view(memo(kSetaf, look.fg, 0));
  const std::string_view bg =
      look.bg == kDefault ? no_colour : std::string_view(memo(kSetab, look.bg, 0));

  std::string best;
  Pen after{true, any_fg ? kDefault : look.fg, look.bg, bold, reverse};
  bool have = false;
  auto consider = [&](std::span<const std::string_view> pieces, const Pen& pen) {
    std::string s;
    append_joined(pieces, &s);
    if (!have || s.size() < best.size()) {
      best = std::move(s);
      after = pen;
      have = true;
    }
  };

  // Adding to what is in force, where nothing has to be switched off.
  if (pen_.known && !(pen_.bold && !any_fg && !bold) && !(pen_.reverse && !reverse)) {
    const std::string_view pieces[] = {
        bold && !pen_.bold ? std::string_view(caps_.bold) : no_colour,
        reverse && !pen_.reverse ? std::string_view(caps_.reverse) : no_colour,
        any_fg || look.fg == pen_.fg ? no_colour : fg,
        look.bg == pen_.bg ? no_colour : bg,
    };
    const bool possible = (!bold || pen_.bold || !caps_.bold.empty()) &&
                          (!reverse || pen_.reverse || !caps_.reverse.empty());
    if (possible) {
      consider(pieces, Pen{true, any_fg ? pen_.fg : look.fg, look.bg, pen_.bold || bold,
                           pen_.reverse || reverse});
    }
  }
  // Everything off, then on again what is wanted.
  if ((!bold || !caps_.bold.empty()) && (!reverse || !caps_.reverse.empty())) {
    const std::string_view pieces[] = {
        caps_.exit_attributes, bold ? std::string_view(caps_.bold) : no_colour,
        reverse ? std::string_view(caps_.reverse) : no_colour, fg, bg};
    consider(pieces, Pen{true, any_fg ? kDefault : look.fg, look.bg, bold, reverse});
  }
  if (caps_.attributes) {
    const std::string_view pieces[] = {memo(kSgr, bold, reverse), fg, bg};
    consider(pieces, Pen{true, any_fg ? kDefault : look.fg, look.bg, bold, reverse});
  }
  out->append(best);
  pen_ = after;
}

}  // namespace ddsvfo
