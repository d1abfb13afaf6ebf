// SPDX-License-Identifier: GPL-3.0-or-later
// The real ddsvfo binary in a pseudo-terminal, watched through a terminal
// emulator (libvterm), for end-to-end tests and benchmarks: keys go in as the
// bytes a terminal sends, and the emulated screen, the exit status and the
// bytes the program wrote come out.
#ifndef DDSVFO_E2E_TERMINAL_SESSION_H_
#define DDSVFO_E2E_TERMINAL_SESSION_H_

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace ddsvfo::e2e {

// Key sequences as xterm sends them with the keypad in application mode.
namespace keys {
inline constexpr const char kEsc[] = "\x1b";
inline constexpr const char kEnter[] = "\r";
inline constexpr const char kUp[] = "\x1bOA";
inline constexpr const char kDown[] = "\x1bOB";
inline constexpr const char kRight[] = "\x1bOC";
inline constexpr const char kLeft[] = "\x1bOD";
inline constexpr const char kShiftRight[] = "\x1b[1;2C";
inline constexpr const char kShiftLeft[] = "\x1b[1;2D";
inline constexpr const char kShiftHome[] = "\x1b[1;2H";
inline constexpr const char kShiftDown[] = "\x1b[1;2B";
inline constexpr const char kHome[] = "\x1bOH";
inline constexpr const char kEnd[] = "\x1bOF";
inline constexpr const char kInsert[] = "\x1b[2~";
inline constexpr const char kDelete[] = "\x1b[3~";
inline constexpr const char kPageUp[] = "\x1b[5~";
inline constexpr const char kPageDown[] = "\x1b[6~";
inline constexpr const char kF1[] = "\x1bOP";
inline constexpr const char kF2[] = "\x1bOQ";
inline constexpr const char kF3[] = "\x1bOR";
inline constexpr const char kF4[] = "\x1bOS";
inline constexpr const char kF5[] = "\x1b[15~";
inline constexpr const char kF6[] = "\x1b[17~";
inline constexpr const char kF7[] = "\x1b[18~";
inline constexpr const char kF8[] = "\x1b[19~";
inline constexpr const char kF9[] = "\x1b[20~";
inline constexpr const char kF10[] = "\x1b[21~";
inline constexpr const char kAltA[] = "\x1b" "a";
inline constexpr const char kCtrlC[] = "\x03";
}  // namespace keys

class TerminalSession {
 public:
  struct Options {
    std::string program;  // empty: ddsvfo, through the emulator of a cross build
    std::vector<std::string> args;      // after the program name
    std::vector<std::string> prefix;    // command words before it (a tracer)
    std::string directory;              // the program's working directory
    std::string term = "xterm-256color";
    // "NAME=value" entries put into the program's environment; ESCDELAY is
    // taken out of it unless given here.
    std::vector<std::string> environment;
    int rows = 25;
    int columns = 80;
  };

  // Starts the program (the binary named by DDSVFO_BINARY unless the options
  // name another) in a new pseudo-terminal.
  explicit TerminalSession(const Options& options);
  // Ends the program if it still runs (SIGKILL to its own pid).
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void send(std::string_view bytes);

  // Feeds the program's output to the emulator until nothing has come for
  // `quiet_ms`, or `max_ms` has passed. Returns the bytes read.
  long settle(int quiet_ms = 300, int max_ms = 8000);
  // Feeds what the program writes within `timeout_ms` (0: what is there now)
  // to the emulator, for a test that waits on something else meanwhile (a
  // socket). Returns the bytes read, 0 when none came, -1 once the program
  // has gone.
  long pump(int timeout_ms);
  // Pumps output until `text` shows anywhere on the screen; false after max_ms.
  bool wait_for_text(std::string_view text, int max_ms = 5000);
  // Pumps output until the cells from (column, row) on show `text`; false
  // after max_ms. Looks only at those cells, so that the look costs little
  // next to what a benchmark times.
  bool wait_for_cells(int column, int row, std::string_view text, int max_ms = 5000);

  // 1-based, like the program's own screen positions.
  std::string row_text(int row) const;
  std::string screen_text() const;  // every row, '\n' after each
  // PC palette numbers (ANSI colour indices mapped back); -1 for the default.
  int foreground(int column, int row) const;
  int background(int column, int row) const;
  bool bold(int column, int row) const;
  bool reverse(int column, int row) const;
  // 1-based.
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  // Whether the terminal shows its alternate screen (the full-screen mode).
  bool alternate_screen() const { return alternate_screen_; }
  int bells() const { return bells_; }

  // Waits for the program to end; returns its exit status, 128 + signal for
  // a signal, or -1 if it still runs after max_ms.
  int wait_exit(int max_ms = 5000);
  bool running();
  // The signal the program died of, 0 if it exited (or still runs).
  int exit_signal() const { return signal_; }

  // Sends `signal_number` to the program.
  void kill(int signal_number);
  // Stops the program (SIGSTOP) and returns once it has stopped; false if it
  // ended instead.
  bool stop();
  // Writes to the terminal's screen as another program would (the shell
  // while the program is stopped): through the terminal's own side, so the
  // bytes reach the emulator.
  void write_as_other_program(std::string_view bytes);
  // Sets the terminal's modes, as the shell does when it takes the terminal
  // back.
  void set_modes(const termios& modes);
  // Closes the terminal as a closed window does: the program gets SIGHUP and
  // its terminal reads end. Nothing more can be sent or read afterwards.
  void close_terminal();

  // Resizes the terminal and the emulator (the program gets SIGWINCH).
  void resize(int rows, int columns);
  // Sets the size the terminal reports to the program (which gets SIGWINCH)
  // and leaves the emulator as it is: for sizes no emulator should take.
  void set_window_size(int rows, int columns);

  // The terminal modes now, and as they were when the session began.
  termios modes() const;
  const termios& initial_modes() const { return initial_modes_; }

  long total_bytes() const { return total_bytes_; }
  // Everything the program wrote after endwin, as plain bytes (its last words).
  const std::string& raw_output() const { return raw_; }
  pid_t pid() const { return pid_; }

 private:
  struct Callbacks;  // libvterm's hooks into this session
  friend struct Callbacks;

  void note_exit(int wait_status);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  int signal_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  termios initial_modes_{};
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int bells_ = 0;
  long total_bytes_ = 0;
  std::string raw_;
};

// Whether the program runs through an emulator (the tests of a cross
// build), which has descriptors and memory of its own.
bool program_emulated();

// How a run of the program without a terminal ended.
struct PlainRun {
  int status = -1;          // exit status, 128 + signal for a signal
  std::string error_text;   // everything it wrote to standard error
};

// Runs the program (as TerminalSession does) with `args` in `directory`,
// standard input from /dev/null and standard output to `output_file` (a
// file name such as /dev/full), and waits at most `max_ms` for its end
// (then kills it: status -1).
PlainRun run_without_terminal(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& output_file, int max_ms = 5000);

}  // namespace ddsvfo::e2e

#endif  // DDSVFO_E2E_TERMINAL_SESSION_H_
