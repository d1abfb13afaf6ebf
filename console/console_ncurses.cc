// The console backend over ncurses. The only file that includes <curses.h>.
//
// The screen model is shown in an 80 x 25 pad at the top left of the
// terminal; only cells that changed since the last present are drawn, which
// keeps a tuning step to a few dozen bytes. Keys are read from the pad, so
// that curses never refreshes stdscr behind our back.
#include "console/console_ncurses.h"

#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>

#include "console/curses_translate.h"

namespace ddsvfo {

static_assert(curses_key::kDown == KEY_DOWN && curses_key::kUp == KEY_UP &&
              curses_key::kLeft == KEY_LEFT && curses_key::kRight == KEY_RIGHT &&
              curses_key::kHome == KEY_HOME && curses_key::kBackspace == KEY_BACKSPACE &&
              curses_key::kF0 == KEY_F0 && curses_key::kDelete == KEY_DC &&
              curses_key::kInsert == KEY_IC && curses_key::kPageDown == KEY_NPAGE &&
              curses_key::kPageUp == KEY_PPAGE && curses_key::kEnter == KEY_ENTER &&
              curses_key::kEnd == KEY_END && curses_key::kShiftLeft == KEY_SLEFT &&
              curses_key::kShiftRight == KEY_SRIGHT && curses_key::kResize == KEY_RESIZE &&
              curses_key::kShiftDown == KEY_SF && curses_key::kShiftUp == KEY_SR &&
              curses_key::kShiftDelete == KEY_SDC && curses_key::kShiftEnd == KEY_SEND &&
              curses_key::kShiftHome == KEY_SHOME && curses_key::kShiftInsert == KEY_SIC &&
              curses_key::kShiftPageDown == KEY_SNEXT && curses_key::kShiftPageUp == KEY_SPREVIOUS);

namespace {

// A lone Esc arrives after this long; 25 ms still joins sequences that the
// terminal or a multiplexer splits by 10 ms.
constexpr int kEscapeDelayMs = 25;

// State the signal handlers and the exit paths share. The handlers touch
// only the sig_atomic_t flags and the buffers prepared before the handlers
// can see g_curses_active.
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_curses_active = 0;
struct termios g_shell_termios;
char g_leave_sequence[512];
std::size_t g_leave_length = 0;
std::terminate_handler g_previous_terminate = nullptr;
bool g_exit_hooks_installed = false;

void on_interrupt(int) { g_break = 1; }

// SIGTERM and SIGHUP: put the terminal back as the shell had it (termios and
// the normal screen), then die of the same signal, unsaved.
void on_terminate_signal(int signal_number) {
  if (g_curses_active) {
    g_curses_active = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
    ssize_t ignored = write(STDOUT_FILENO, g_leave_sequence, g_leave_length);
    (void)ignored;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
}

void restore_terminal() {
  if (!g_curses_active) return;
  g_curses_active = 0;
  endwin();
}

[[noreturn]] void on_terminate() {
  restore_terminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// The capability strings that leave full-screen mode, joined, so that a
// signal handler can write them without calling into curses.
void prepare_leave_sequence() {
  g_leave_length = 0;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) continue;
    const std::size_t length = std::strlen(cap);
    if (g_leave_length + length > sizeof g_leave_sequence) break;
    std::memcpy(g_leave_sequence + g_leave_length, cap, length);
    g_leave_length += length;
  }
}

struct SavedSignals {
  struct sigaction interrupt, terminate, hangup;
};

SavedSignals install_signal_handlers() {
  SavedSignals saved;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocked read or poll returns at once with EINTR, so the
  // break key acts while the program waits for a key.
  action.sa_flags = 0;
  action.sa_handler = on_interrupt;
  sigaction(SIGINT, &action, &saved.interrupt);
  action.sa_handler = on_terminate_signal;
  sigaction(SIGTERM, &action, &saved.terminate);
  sigaction(SIGHUP, &action, &saved.hangup);
  return saved;
}

void restore_signal_handlers(const SavedSignals& saved) {
  sigaction(SIGINT, &saved.interrupt, nullptr);
  sigaction(SIGTERM, &saved.terminate, nullptr);
  sigaction(SIGHUP, &saved.hangup, nullptr);
}

// Ctrl-S must reach the line editor (cbreak leaves flow control on), and
// Ctrl-Z and Ctrl-\ must not stop or kill the program behind its back.
void adjust_terminal_modes() {
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

// Sequences some terminals send that their terminfo entry does not list:
// tmux's Home and End, the Linux console's F1..F5, and the xterm-style
// shifted keys that tmux sends under TERM=screen.
void define_fallback_keys() {
  struct Fallback {
    const char* sequence;
    int key;
  };
  static const Fallback kFallbacks[] = {
      {"\033[1~", KEY_HOME}, {"\033[4~", KEY_END},   {"\033[[A", KEY_F(1)}, {"\033[[B", KEY_F(2)},
      {"\033[[C", KEY_F(3)}, {"\033[[D", KEY_F(4)}, {"\033[[E", KEY_F(5)},
      {"\033[1;2D", KEY_SLEFT}, {"\033[1;2C", KEY_SRIGHT}, {"\033[1;2A", KEY_SR},
      {"\033[1;2B", KEY_SF}, {"\033[1;2H", KEY_SHOME}, {"\033[1;2F", KEY_SEND},
      {"\033[2;2~", KEY_SIC}, {"\033[3;2~", KEY_SDC}, {"\033[5;2~", KEY_SPREVIOUS},
      {"\033[6;2~", KEY_SNEXT},
  };
  for (const Fallback& f : kFallbacks) {
    if (key_defined(f.sequence) == 0) define_key(f.sequence, f.key);
  }
}

class NcursesConsole : public ConsoleBackend {
 public:
  NcursesConsole() {
    colours_ = has_colors() ? COLORS : 0;
    max_pairs_ = std::min(COLOR_PAIRS, 256);
    for (auto& row : pair_cache_) row.fill(-1);
    if (colours_ >= 16) {
      // The terminal's own colours as pair 0 spare a colour reset after
      // each update.
      use_default_colors();
    } else if (colours_ > 0) {
      // 64 pairs, and pair 0 cannot be redefined: make it light grey on
      // blue, so that the 63 others cover every remaining combination.
      assume_default_colors(COLOR_WHITE, COLOR_BLUE);
      pair_cache_[COLOR_WHITE][COLOR_BLUE] = 0;
    }
    pad_ = newpad(kScreenRows, kScreenColumns);
    keypad(pad_, TRUE);
    leaveok(stdscr, TRUE);
    // Never A_BOLD in a background: it would brighten every character.
    const chtype blank = static_cast<chtype>(' ') | attributes(kLightGrey, kBlue);
    wbkgd(stdscr, blank);
    wbkgd(pad_, blank);
  }

  ~NcursesConsole() override {
    if (pad_ != nullptr) delwin(pad_);
    restore_terminal();
  }

  void present(const Screen& screen) override {
    if (screen.bells() < bells_) bells_ = screen.bells();  // a fresh model
    for (; bells_ < screen.bells(); ++bells_) beep();

    const bool cells_changed = !shown_valid_ || screen.generation() != shown_generation_;
    const bool cursor_changed =
        screen.cursor_visible() != cursor_visible_ ||
        (screen.cursor_visible() &&
         (screen.cursor_column() != cursor_column_ || screen.cursor_row() != cursor_row_));
    // The main loop presents before every wait, in external mode once a
    // millisecond: with nothing new to show, the terminal is not touched.
    if (!cells_changed && !cursor_changed && !full_repaint_) return;

    if (cells_changed) {
      for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
          const Cell& cell = screen.cell(column, row);
          Cell& shown = shown_[row - 1][column - 1];
          if (shown_valid_ && cell == shown) continue;
          shown = cell;
          draw_cell(column, row, cell);
        }
      }
      shown_valid_ = true;
      shown_generation_ = screen.generation();
    }

    cursor_visible_ = screen.cursor_visible();
    cursor_column_ = screen.cursor_column();
    cursor_row_ = screen.cursor_row();
    update();
  }

  bool key_available() override {
    while (pending_.empty() && take_input()) {
    }
    return !pending_.empty();
  }

  std::uint8_t read_key() override {
    while (!key_available()) {
      // The break key interrupted the wait: give it as the key it is.
      if (!wait_for_key(-1) && g_break) return 3;
    }
    const Pending key = pending_.front();
    pending_.pop_front();
    shift_ = key.shift;
    return key.code;
  }

  bool wait_for_key(int timeout_ms) override {
    if (key_available()) return true;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    // EINTR (the break key, a resize) ends the wait early.
    poll(&input, 1, timeout_ms < 0 ? -1 : timeout_ms);
    return key_available();
  }

  bool shift_held() override { return shift_; }

  void drop_keys() override {
    pending_.clear();
    flushinp();
  }

  bool break_requested() override { return g_break != 0; }

  [[noreturn]] void exit_program(const char* farewell, int status) override {
    restore_terminal();
    std::fputs(farewell, stdout);
    std::fflush(stdout);
    std::exit(status);
  }

 private:
  struct Pending {
    std::uint8_t code;
    bool shift;
  };

  short pair_for(short fg, short bg) {
    short& pair = pair_cache_[fg][bg];
    if (pair < 0) {
      if (next_pair_ >= max_pairs_) return 0;
      init_pair(static_cast<short>(next_pair_), fg, bg);
      pair = static_cast<short>(next_pair_++);
    }
    return pair;
  }

  chtype attributes(int pc_fg, int pc_bg) {
    const CursesColour fg = curses_colour(pc_fg, colours_);
    if (colours_ == 0) {
      // A monochrome terminal: the red line stands out in reverse video.
      return (fg.bold ? A_BOLD : 0) | (pc_bg != kBlack && pc_bg != kBlue ? A_REVERSE : 0);
    }
    const CursesColour bg = curses_colour(pc_bg & 7, colours_);
    return static_cast<chtype>(COLOR_PAIR(pair_for(fg.colour, bg.colour))) |
           (fg.bold ? A_BOLD : 0);
  }

  void draw_cell(int column, int row, const Cell& cell) {
    const unsigned char c = static_cast<unsigned char>(cell.ch);
    // Only printable ASCII has one known glyph on every terminal.
    const chtype glyph = (c >= 32 && c < 127) ? c : '?';
    // The bottom-right cell reports ERR (the pad cannot scroll) but is drawn.
    mvwaddch(pad_, row - 1, column - 1, glyph | attributes(cell.fg, cell.bg));
  }

  // Shows the pad, clipped to the terminal, with the cursor as the model has
  // it.
  void update() {
    if (cursor_visible_ != cursor_shown_) {
      curs_set(cursor_visible_ ? 1 : 0);
      leaveok(pad_, cursor_visible_ ? FALSE : TRUE);
      cursor_shown_ = cursor_visible_;
    }
    if (cursor_visible_) wmove(pad_, cursor_row_ - 1, cursor_column_ - 1);
    if (full_repaint_) {
      // Blue around the pad on a larger terminal, and nothing left over
      // from before a resize.
      werase(stdscr);
      clearok(curscr, TRUE);
      wnoutrefresh(stdscr);
      touchwin(pad_);
      full_repaint_ = false;
    }
    const int rows = std::min(LINES, kScreenRows);
    const int columns = std::min(COLS, kScreenColumns);
    if (rows > 0 && columns > 0) pnoutrefresh(pad_, 0, 0, 0, 0, rows - 1, columns - 1);
    doupdate();
  }

  // One non-blocking read of the terminal, translated into the pending
  // queue. False when nothing was waiting.
  bool take_input() {
    wtimeout(pad_, 0);
    const int key = wgetch(pad_);
    if (key == ERR) return false;
    if (key == KEY_RESIZE) {
      full_repaint_ = true;
      update();
      return true;
    }
    const PcKey pc = translate_key(key, [this] {
      const int next = wgetch(pad_);
      return next == ERR ? -1 : next;
    });
    if (pc.extended) pending_.push_back({0, pc.shift});
    pending_.push_back({pc.code, pc.shift});
    return true;
  }

  WINDOW* pad_ = nullptr;
  int colours_ = 0;
  int max_pairs_ = 0;
  int next_pair_ = 1;
  std::array<std::array<short, 8>, 16> pair_cache_;

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> shown_;
  bool shown_valid_ = false;
  std::uint64_t shown_generation_ = 0;
  long bells_ = 0;
  bool full_repaint_ = true;
  bool cursor_visible_ = true;
  bool cursor_shown_ = true;
  int cursor_column_ = 1;
  int cursor_row_ = 1;

  std::deque<Pending> pending_;
  bool shift_ = false;
};

bool usable_capability(const char* name) {
  const char* cap = tigetstr(name);
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
}

}  // namespace

std::unique_ptr<ConsoleBackend> open_ncurses_console(std::string* error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    *error = "standard input and output must be a terminal";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "the terminal type is not set (TERM)";
    return nullptr;
  }
  if (tcgetattr(STDIN_FILENO, &g_shell_termios) != 0) {
    *error = "cannot read the terminal's modes";
    return nullptr;
  }
  // Before newterm, so that curses installs no handlers of its own for them.
  const SavedSignals saved_signals = install_signal_handlers();
  // The real size counts, not what the environment claims. use_env(FALSE)
  // is no help: it makes curses take the terminfo size (80 x 24) instead of
  // asking the terminal.
  unsetenv("LINES");
  unsetenv("COLUMNS");

  const std::string term_name = term;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    restore_signal_handlers(saved_signals);
    *error = "unknown terminal type '" + term_name + "'";
    return nullptr;
  }
  if (!usable_capability("cup")) {
    // Such a terminal has no full-screen mode, so curses has written
    // nothing to it yet.
    delscreen(screen);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
    restore_signal_handlers(saved_signals);
    *error = "the terminal type '" + term_name + "' cannot position the cursor";
    return nullptr;
  }
  prepare_leave_sequence();
  g_curses_active = 1;
  if (!g_exit_hooks_installed) {
    g_exit_hooks_installed = true;
    std::atexit(restore_terminal);
    g_previous_terminate = std::set_terminate(on_terminate);
  }

  cbreak();
  noecho();
  nonl();
  set_escdelay(kEscapeDelayMs);
  adjust_terminal_modes();
  def_prog_mode();
  define_fallback_keys();
  if (has_colors()) start_color();
  return std::make_unique<NcursesConsole>();
}

}  // namespace ddsvfo
