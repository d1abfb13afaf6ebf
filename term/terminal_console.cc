// SPDX-License-Identifier: GPL-3.0-or-later
// The console backend over ncurses. The only file that includes <curses.h>.
//
// Curses sets the terminal up and puts it back, and nothing else: the screen
// model is drawn by the painter, which writes through the terminal's own
// terminfo capabilities only the cells that changed, and leaves its colours
// in force between updates (a tuning step is a few bytes); the keys are
// read from the terminal's descriptor and decoded here. A key costs the
// wait, one read of every byte the terminal has sent, and the write of what
// changed on the screen.
#include "term/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <span>
#include <vector>

#include "term/key_decoder.h"
#include "term/terminal_painter.h"
#include "term/terminfo.h"

namespace ddsvfo {

namespace {

// An Esc with nothing after it for this long is a lone Esc, and a sequence
// that stops for this long has ended; 25 ms still joins sequences that the
// terminal or a multiplexer splits by 10 ms. ESCDELAY (milliseconds, as
// ncurses reads it) sets another.
constexpr int kEscapeDelayMs = 25;

// The most rows and columns taken from what the terminal reports: a size
// no screen has (65535 rows) would make curses fail to resize, and stay
// failed, and the painter fill a screen nobody sees.
constexpr int kMostRows = 1000;
constexpr int kMostColumns = 1000;

// The painter's bytes that the terminal has not taken yet are kept up to
// this much; beyond it they are dropped, and the whole screen is drawn
// again once the terminal has taken what it was given.
constexpr std::size_t kMostUnsent = 64 * 1024;

// The signals the program acts on in its wait, held back everywhere else: a
// handler only notes that one came, and ppoll lets them through only while
// the program waits, so that none can arrive between the look for work and
// the wait. SIGWINCH too: the console takes the new size itself.
constexpr int kWaitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGCONT, SIGWINCH};
// Signals that end the process by default and mean nothing else here: the
// terminal is restored, then the process dies of the same signal.
constexpr int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGSYS};

// State the signal handlers and the exit paths share. The handlers touch
// only the sig_atomic_t flags and the buffers prepared before the handlers
// can see g_curses_active.
volatile std::sig_atomic_t g_break = 0;
volatile std::sig_atomic_t g_termination = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_curses_active = 0;
struct termios g_shell_termios;
char g_leave_sequence[512];
std::size_t g_leave_length = 0;
// Written before endwin: the painter leaves its colours in force between
// updates, and curses, which did not draw them, would not switch them off.
char g_reset_sequence[128];
std::size_t g_reset_length = 0;
// The process's exit hooks (atexit, std::set_terminate) take plain
// functions: restore_terminal and on_terminate reach what they need here.
// They are installed once per process.
std::terminate_handler g_previous_terminate = nullptr;
bool g_exit_hooks_installed = false;
// A stack of its own for the fatal-signal handler, which a stack overflow
// (SIGSEGV) would otherwise leave none.
alignas(16) char g_signal_stack[64 * 1024];

void on_wait_signal(int signal_number) {
  switch (signal_number) {
    case SIGINT: g_break = 1; break;
    case SIGCONT: g_continued = 1; break;
    case SIGWINCH: g_resized = 1; break;
    default:
      if (g_termination == 0) g_termination = signal_number;
      break;
  }
}

// Dies of `signal_number`, the terminal already restored. The signal may be
// held back (a wait signal outside the wait, or any signal in its own
// handler): it is let through only after the default action is back.
[[noreturn]] void die_of(int signal_number) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal_number, &action, nullptr);
  raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signal_number);  // not reached
}

// A fatal signal: put the terminal back as the shell had it (termios and the
// normal screen, cursor shown, keypad off) with async-signal-safe calls
// only, then die of the same signal. A signal raised by a fault returns here
// after the handler and ends the process with its default action.
void on_fatal_signal(int signal_number) {
  if (g_curses_active) {
    g_curses_active = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
    // The signal may have come inside a write without waiting.
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags & ~O_NONBLOCK);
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
  ssize_t ignored = write(STDOUT_FILENO, g_reset_sequence, g_reset_length);
  (void)ignored;
  endwin();
}

[[noreturn]] void on_terminate() {
  restore_terminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

// ESCDELAY as ncurses takes it: a whole number of milliseconds, 0 or more;
// anything else leaves the default.
int escape_delay_ms() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text < '0' || *text > '9') return kEscapeDelayMs;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0 || value > 1000L * 1000) return kEscapeDelayMs;
  return static_cast<int>(value);
}

// The terminal's size, as TIOCGWINSZ reports it, within kMostRows and
// kMostColumns; false when the terminal does not say (or says 0).
bool terminal_size(int* rows, int* columns) {
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  *rows = std::min<int>(size.ws_row, kMostRows);
  *columns = std::min<int>(size.ws_col, kMostColumns);
  return true;
}

// The terminal opened again for the painter's writes, with a description of
// its own that never waits (the one of standard output is the shell's too,
// and must wait for it); -1 where it cannot be opened (a terminal another
// user owns, after su).
int open_output_without_waiting() {
  const int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat opened, standard;
  if (fd >= 0 && fstat(fd, &opened) == 0 && fstat(STDOUT_FILENO, &standard) == 0 &&
      S_ISCHR(opened.st_mode) && opened.st_rdev == standard.st_rdev) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

// Without such a descriptor: makes a write to standard output take what the
// terminal has room for, without waiting; returns the flags to put back
// with fcntl(F_SETFL) after the write (-1: nothing to put back), so that
// the shell's description waits again outside the write.
int stop_output_waits() {
  const int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK) != 0) return -1;
  return fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK) == 0 ? flags : -1;
}

const char* string_capability(const char* name) {
  const char* cap = tigetstr(name);
  return cap == nullptr || cap == reinterpret_cast<char*>(-1) ? nullptr : cap;
}

// Capability strings joined into `buffer`, so that an exit path or a signal
// handler can write them without calling into curses.
std::size_t join_capabilities(std::initializer_list<const char*> names, char* buffer,
                              std::size_t size) {
  std::size_t length = 0;
  for (const char* name : names) {
    const std::string cap = capability_string(name);
    if (length + cap.size() > size) break;
    std::memcpy(buffer + length, cap.data(), cap.size());
    length += cap.size();
  }
  return length;
}

void prepare_leave_sequence() {
  g_leave_length = join_capabilities({"op", "sgr0", "cnorm", "rmkx", "rmcup"}, g_leave_sequence,
                                     sizeof g_leave_sequence);
  g_reset_length =
      join_capabilities({"op", "sgr0", "cnorm"}, g_reset_sequence, sizeof g_reset_sequence);
}

struct SavedSignals {
  struct sigaction wait[std::size(kWaitSignals)];
  struct sigaction fatal[std::size(kFatalSignals)];
};

SavedSignals install_signal_handlers() {
  SavedSignals saved;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the wait returns at once with EINTR.
  action.sa_flags = 0;
  action.sa_handler = on_wait_signal;
  // Curses installs no SIGWINCH handler of its own over this one: the
  // console reads the new size itself.
  for (std::size_t i = 0; i < std::size(kWaitSignals); ++i) {
    sigaction(kWaitSignals[i], &action, &saved.wait[i]);
  }

  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = g_signal_stack;
  stack.ss_size = sizeof g_signal_stack;
  sigaltstack(&stack, nullptr);
  action.sa_flags = SA_ONSTACK;
  action.sa_handler = on_fatal_signal;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &action, &saved.fatal[i]);
  }
  return saved;
}

void restore_signal_handlers(const SavedSignals& saved) {
  for (std::size_t i = 0; i < std::size(kWaitSignals); ++i) {
    sigaction(kWaitSignals[i], &saved.wait[i], nullptr);
  }
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &saved.fatal[i], nullptr);
  }
}

// The mask the program started with, and the one inside the wait: the same
// with the wait signals let through.
struct SignalMasks {
  sigset_t started;
  sigset_t wait;
};

// From now on the wait signals come only inside the wait.
SignalMasks hold_back_wait_signals() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : kWaitSignals) sigaddset(&held, signal_number);
  SignalMasks masks;
  sigprocmask(SIG_BLOCK, &held, &masks.started);
  masks.wait = masks.started;
  for (int signal_number : kWaitSignals) sigdelset(&masks.wait, signal_number);
  return masks;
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

// The terminal's own key sequences, as its terminfo entry lists them, for
// the decoder to look up before its built-in rules.
void add_described_keys(KeyDecoder& decoder) {
  for (const KeyCapability& capability : key_capabilities()) {
    const char* sequence = string_capability(capability.name);
    if (sequence != nullptr) decoder.add_sequence(sequence, capability.key);
  }
}

// Keypad-transmit mode, in which the terminal sends the key sequences its
// description lists. Curses switches it on only at a key read from a window
// with its own key decoding, and it reads no keys here.
void enter_keypad_transmit() {
  if (const char* keypad_transmit = string_capability("smkx")) {
    putp(keypad_transmit);
    std::fflush(stdout);
  }
}

class TerminalConsole : public ConsoleBackend {
 public:
  TerminalConsole(const SignalMasks& masks, int escape_delay_ms)
      : masks_(masks),
        painter_(current_terminal_capabilities()),
        rows_(LINES),
        columns_(COLS),
        escape_delay_ms_(escape_delay_ms),
        own_output_(open_output_without_waiting()) {
    // Curses writes its start-up strings (the full screen, the scroll
    // region) with its first output, and endwin leaves only what was
    // entered: the keypad switched off, curses' first output, makes the
    // painter start on the full screen.
    keypad(stdscr, FALSE);
    enter_keypad_transmit();
    add_described_keys(decoder_);
  }

  ~TerminalConsole() override {
    send_everything();
    restore_terminal();
    if (own_output_ >= 0) close(own_output_);
    sigprocmask(SIG_SETMASK, &masks_.started, nullptr);
  }

  void present(const Screen& screen) override {
    if (take_resize()) painter_.forget_terminal();
    painter_.set_terminal_size(rows_, columns_);
    painter_.paint(screen, &output_);
    queue_output();
    send_output();
  }

  void repaint() override {
    drop_unstarted_output();
    painter_.set_terminal_size(rows_, columns_);
    painter_.forget_terminal();
    painter_.repaint(&output_);
    queue_output();
    send_output();
  }

  bool key_available() override {
    if (take_resize()) repaint();
    if (pending_.empty()) take_input();
    return !pending_.empty();
  }

  std::uint8_t read_key() override {
    if (!key_available()) return 0;  // a caller's mistake: a key that matches nothing
    const Pending key = pending_.front();
    pending_.pop_front();
    shift_ = key.shift;
    return key.code;
  }

  int input_descriptor() override { return STDIN_FILENO; }

  void wait(std::span<pollfd> watches, int timeout_ms) override {
    for (pollfd& watch : watches) watch.revents = 0;
    // A sequence begun and stopped: back when the escape delay has passed,
    // to tell a lone Esc.
    if (decoder_.pending()) {
      const int left = escape_delay_left_ms();
      timeout_ms = timeout_ms < 0 ? left : std::min(timeout_ms, left);
    }
    struct timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    // Output the terminal has not taken yet: the same wait watches for the
    // room to write more, after the caller's watches.
    std::span<pollfd> all = watches;
    if (!unsent_.empty()) {
      all_watches_.assign(watches.begin(), watches.end());
      all_watches_.push_back({output_fd(), POLLOUT, 0});
      all = all_watches_;
    }
    // A signal ends it with EINTR; any other error too, and the caller
    // looks again.
    ppoll(all.data(), all.size(), timeout_ms < 0 ? nullptr : &limit, &masks_.wait);
    if (all.data() != watches.data()) {
      for (std::size_t i = 0; i < watches.size(); ++i) watches[i].revents = all[i].revents;
      if (all.back().revents != 0) send_output();
    }
    for (const pollfd& watch : watches) {
      if (watch.fd == STDIN_FILENO && (watch.revents & POLLIN) != 0) input_ready_ = true;
    }
  }

  bool shift_held() override { return shift_; }

  void drop_keys() override {
    pending_.clear();
    flushinp();
    decoder_.reset();
    input_ready_ = false;
    more_maybe_ = false;
  }

  bool break_requested() override { return g_break != 0; }
  int termination_signal() override { return g_termination; }

  bool take_continued() override {
    if (!g_continued) return false;
    g_continued = 0;
    return true;
  }

  void resume() override {
    // Curses takes the terminal to be as it left it. Leaving and entering
    // again through curses puts back what the shell changed: the program's
    // modes (as def_prog_mode saved them), the full screen, the attributes.
    // The painter then draws every cell. What the terminal had not taken is
    // no longer wanted (the reset begins with an escape, which ends any
    // sequence cut short).
    drop_all_output();
    ssize_t ignored = write(STDOUT_FILENO, g_reset_sequence, g_reset_length);
    (void)ignored;
    endwin();
    doupdate();
    enter_keypad_transmit();
    // The window may have changed its size while the program was stopped.
    take_resize();
    repaint();
  }

  [[noreturn]] void exit_program(const char* farewell, const char* report, int status) override {
    say_last_words(farewell, report);
    std::exit(status);
  }

  [[noreturn]] void exit_by_signal(const char* farewell, const char* report,
                                   int signal_number) override {
    say_last_words(farewell, report);
    die_of(signal_number);
  }

 private:
  struct Pending {
    std::uint8_t code;
    bool shift;
  };
  using Clock = std::chrono::steady_clock;

  void say_last_words(const char* farewell, const char* report) {
    send_everything();
    restore_terminal();
    std::fputs(farewell, stdout);
    std::fflush(stdout);
    std::fputs(report, stderr);
  }

  // The painter's bytes of one update (output_) join those the terminal has
  // not taken yet, as one piece. Beyond kMostUnsent the pieces not begun are
  // dropped with this one, and the whole screen is drawn once the terminal
  // has taken the rest; meanwhile what is painted is dropped too.
  void queue_output() {
    if (output_.empty()) return;
    if (repaint_when_sent_) {
      output_.clear();
      return;
    }
    if (!unsent_.empty() && unsent_.size() + output_.size() > kMostUnsent) {
      drop_unstarted_output();
      repaint_when_sent_ = true;
      output_.clear();
      return;
    }
    unsent_ += output_;
    piece_ends_.push_back(unsent_.size());
    output_.clear();
  }

  // Writes what the terminal takes of the unsent bytes now, without waiting
  // for it; the rest waits for the room to write that the next wait watches
  // for. Once all is taken after a drop, the whole screen follows.
  void send_output() {
    for (int round = 0; round < 2; ++round) {
      if (!take_repaint_when_sent()) return;
      const int flags = own_output_ >= 0 ? -1 : stop_output_waits();
      std::size_t done = 0;
      bool gone = false;
      while (done < unsent_.size()) {
        const ssize_t n = write(output_fd(), unsent_.data() + done, unsent_.size() - done);
        if (n > 0) {
          done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          gone = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
          break;
        }
      }
      if (flags >= 0) fcntl(STDOUT_FILENO, F_SETFL, flags);
      took(done);
      if (gone) drop_all_output();  // the terminal has gone; SIGHUP follows
      if (!unsent_.empty()) return;
    }
  }

  int output_fd() const { return own_output_ >= 0 ? own_output_ : STDOUT_FILENO; }

  // At the end: the terminal is given everything, waiting for it to take it
  // (standard output's description waits).
  void send_everything() {
    while (take_repaint_when_sent()) {
      const ssize_t n = write(STDOUT_FILENO, unsent_.data(), unsent_.size());
      if (n > 0) {
        took(static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        drop_all_output();  // the terminal has gone
      }
    }
  }

  // True when there are bytes to send: the unsent ones, or once they are
  // all taken after a drop, the whole screen.
  bool take_repaint_when_sent() {
    if (unsent_.empty() && repaint_when_sent_) {
      repaint_when_sent_ = false;
      painter_.forget_terminal();
      painter_.repaint(&output_);
      queue_output();
    }
    return !unsent_.empty();
  }

  // The terminal has taken the first `count` unsent bytes.
  void took(std::size_t count) {
    if (count == 0) return;
    unsent_.erase(0, count);
    bool finished = false;
    std::size_t last_end = 0;
    while (!piece_ends_.empty() && piece_ends_.front() <= count) {
      last_end = piece_ends_.front();
      piece_ends_.pop_front();
      finished = true;
    }
    for (std::size_t& end : piece_ends_) end -= count;
    started_ = !finished || count > last_end;
  }

  // Keeps of the unsent bytes only the rest of a piece the terminal has
  // begun, so that no escape sequence is cut.
  void drop_unstarted_output() {
    if (piece_ends_.empty()) return;
    if (!started_) {
      drop_all_output();
      return;
    }
    unsent_.resize(piece_ends_.front());
    piece_ends_.resize(1);
  }

  void drop_all_output() {
    unsent_.clear();
    piece_ends_.clear();
    started_ = false;
    repaint_when_sent_ = false;
  }

  // After SIGWINCH: curses and the painter take the terminal's new size
  // (curses needs it to leave the screen at its last line). True when the
  // window was resized; the caller draws the screen again.
  bool take_resize() {
    if (!g_resized) return false;
    g_resized = 0;
    int rows = 0, columns = 0;
    if (terminal_size(&rows, &columns)) {
      rows_ = rows;
      columns_ = columns;
      // Curses may still fail to resize (memory), and then takes no other
      // size: it keeps its old one, and the painter, which goes by the
      // terminal's, is not misled.
      if (!curses_stuck_ && (rows != LINES || columns != COLS)) {
        curses_stuck_ = resize_term(rows, columns) != OK;
      }
    }
    return true;
  }

  // Reads what the terminal has sent, without waiting, for the decoder.
  // The terminal is read only when the last wait found input there (or a
  // read filled the buffer), so that a key costs one read and nothing is
  // asked of the terminal in vain: a wake-up for a network client or the
  // select pins costs no terminal read. A sequence that has stopped for the
  // escape delay is ended, once no byte came after it.
  void take_input() {
    const bool delay_over = decoder_.pending() && escape_delay_left_ms() == 0;
    // After a full buffer, or once the delay may have passed outside a
    // wait, a look without waiting tells whether more has come.
    if (!input_ready_ && (more_maybe_ || delay_over)) {
      more_maybe_ = false;
      pollfd watch = {STDIN_FILENO, POLLIN, 0};
      input_ready_ = poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN) != 0;
    }
    if (!input_ready_) {
      if (delay_over) {
        decoder_.pause(decoded_);
        queue_decoded();
      }
      return;
    }
    input_ready_ = false;
    std::uint8_t bytes[4096];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0) return;  // a terminal that has gone: the wait reports it
    more_maybe_ = n == static_cast<ssize_t>(sizeof bytes);
    last_byte_ = Clock::now();
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i], decoded_);
    queue_decoded();
  }

  void queue_decoded() {
    for (const PcKey& pc : decoded_) {
      if (pc.extended) pending_.push_back({0, pc.shift});
      pending_.push_back({pc.code, pc.shift});
    }
    decoded_.clear();
  }

  // What is left of the escape delay since the last byte, rounded up.
  int escape_delay_left_ms() const {
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - last_byte_);
    const long long left_us = escape_delay_ms_ * 1000LL - since.count();
    return left_us <= 0 ? 0 : static_cast<int>((left_us + 999) / 1000);
  }

  const SignalMasks masks_;
  TerminalPainter painter_;
  std::string output_;  // the painter's bytes of one update
  // Bytes the terminal has not taken yet, and where each piece (one
  // update's bytes) of them ends; whether the terminal has begun the first
  // piece; whether the whole screen is to be drawn once they are taken.
  std::string unsent_;
  std::deque<std::size_t> piece_ends_;
  bool started_ = false;
  bool repaint_when_sent_ = false;
  std::vector<pollfd> all_watches_;
  // The terminal's size within kMostRows x kMostColumns; whether curses
  // failed to take one.
  int rows_;
  int columns_;
  bool curses_stuck_ = false;
  int escape_delay_ms_;
  // The painter's descriptor of the terminal that never waits; -1: the
  // writes go to standard output, made not to wait for each write.
  int own_output_;

  KeyDecoder decoder_;
  std::vector<PcKey> decoded_;
  Clock::time_point last_byte_;
  // The last wait, or a look, found the terminal's input ready: a read now
  // does not block.
  bool input_ready_ = false;
  // The last read filled its buffer and may have left bytes behind.
  bool more_maybe_ = false;
  std::deque<Pending> pending_;
  bool shift_ = false;
};

}  // namespace

Status open_terminal_console(std::unique_ptr<ConsoleBackend>* console) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return Status::NotSupported("standard input and output must be a terminal");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    return Status::NotFound("the terminal type is not set (TERM)");
  }
  if (tcgetattr(STDIN_FILENO, &g_shell_termios) != 0) {
    return Status::IOError("cannot read the terminal's modes");
  }
  // Before newterm, so that curses installs no handlers of its own for them.
  const SavedSignals saved_signals = install_signal_handlers();
  // The real size counts, not what the environment claims. use_env(FALSE)
  // is no help: it makes curses take the terminfo size (80 x 24) instead of
  // asking the terminal.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  // Except where the terminal reports more than a screen can show: curses
  // then starts at the largest size the program takes.
  struct winsize reported;
  int rows = 0, columns = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &reported) == 0 && terminal_size(&rows, &columns) &&
      (rows != reported.ws_row || columns != reported.ws_col)) {
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(columns).c_str(), 1);
  }

  const std::string term_name = term;
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  unsetenv("LINES");
  unsetenv("COLUMNS");
  if (screen == nullptr) {
    restore_signal_handlers(saved_signals);
    // Curses says no more than that it failed. Reading the description
    // takes a descriptor: where none is left, that is the reason.
    const int probe = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (probe < 0) {
      return Status::IOError("cannot read the description of terminal type '" + term_name + "'",
                             errno_text(errno));
    }
    close(probe);
    return Status::NotFound("unknown terminal type '" + term_name + "'");
  }
  if (string_capability("cup") == nullptr) {
    // Such a terminal has no full-screen mode, so curses has written
    // nothing to it yet.
    delscreen(screen);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_shell_termios);
    restore_signal_handlers(saved_signals);
    return Status::NotSupported("the terminal type '" + term_name + "' cannot position the cursor");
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
  adjust_terminal_modes();
  def_prog_mode();
  *console = std::make_unique<TerminalConsole>(hold_back_wait_signals(), escape_delay_ms());
  return Status();  // success (curses defines OK as a macro)
}

}  // namespace ddsvfo
