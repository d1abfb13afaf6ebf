// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include "testing/elapsed_ms.h"
#include "testing/vterm_colour.h"

#ifndef DDSVFO_BINARY
#error "DDSVFO_BINARY must name the program under test"
#endif

// A program built for another machine runs through an emulator; the build
// names its command words (DDSVFO_EMULATOR "qemu-aarch64", ...) when it has one.
#ifndef DDSVFO_EMULATOR
#define DDSVFO_EMULATOR
#endif

namespace ddsvfo::e2e {

// Runs a child program on a pseudo-terminal and plays its terminal: what the child writes is read
// from master_ and fed to a libvterm screen, which the query methods then inspect. Only pump()
// reads that output, so the screen, raw_ and the fields set by the callbacks stand still until
// something pumps; settle(), wait_for_text(), wait_for_cells(), wait_exit() and a blocked send()
// all do. Child state goes through running(), which reaps the child and stores its result in
// status_. run_without_terminal() is a separate path with files and a pipe, sharing just the
// command line and exec step.
struct TerminalSession::Callbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<TerminalSession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) self->alternate_screen_ = value->boolean != 0;
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<TerminalSession*>(user)->bells_;
    return 1;
  }
  // The emulator's answers to the program's queries go back to the program.
  static void output(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<TerminalSession*>(user);
    while (len > 0) {
      const ssize_t n = ::write(self->master_, bytes, len);
      if (n <= 0) return;
      bytes += n;
      len -= static_cast<size_t>(n);
    }
  }
};

namespace {

// DDSVFO_EMULATOR expands to nothing, or to quoted words each followed by a comma, so it can stand
// directly before the binary in the list: "qemu-aarch64", gives two words. A program named by the
// caller runs without the emulator.
std::vector<std::string> command_line(const std::string& program,
                                      const std::vector<std::string>& args) {
  std::vector<std::string> words;
  if (program.empty()) {
    words = {DDSVFO_EMULATOR DDSVFO_BINARY};
  } else {
    words = {program};
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Runs in the forked child. The words are taken by value because argv points into their buffers,
// which must live until the exec. execvp returns only on failure, and _exit then leaves without
// running the exit handlers or flushing the stdio buffers copied from the parent.
[[noreturn]] void exec_command(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

}  // namespace

// With no arguments the command line is the binary alone, one word; a second word can only come
// from the emulator.
bool program_emulated() { return command_line("", {}).size() > 1; }

PlainRun run_without_terminal(const std::vector<std::string>& args, const std::string& directory,
                              const std::string& output_file, int max_ms) {
  std::vector<std::string> words = command_line("", args);
  int error_pipe[2];
  if (pipe2(error_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // dup2 clears close-on-exec on the new descriptor, so standard error survives the exec while
    // the pipe's own two ends close there. Status 125 marks failed redirection, 126 a failed chdir
    // and 127 a failed exec.
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(error_pipe[1], STDERR_FILENO) < 0) {
      _exit(125);
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    setsid();  // no controlling terminal either
    exec_command(std::move(words));
  }
  // The parent must drop its copy of the write end, or the read below would never see end of file.
  close(error_pipe[1]);
  PlainRun run;
  const auto start = SteadyClock::now();
  bool open = true;
  while (open && elapsed_ms(start) < max_ms) {
    pollfd pfd{error_pipe[0], POLLIN, 0};
    if (poll(&pfd, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(error_pipe[0], buffer, sizeof buffer);
    if (n <= 0) open = false;
    if (n > 0) run.error_text.append(buffer, static_cast<size_t>(n));
  }
  close(error_pipe[0]);
  int status = 0;
  // End of file on standard error does not mean the process has ended, so its exit is polled for
  // separately. Both loops count from the same start, which makes max_ms the limit for the whole
  // run; on a timeout the error text gathered so far is still returned.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (elapsed_ms(start) >= max_ms) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return run;
    }
    usleep(1000);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TerminalSession::TerminalSession(const Options& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);

  std::vector<std::string> argv_strings = command_line(options.program, options.args);
  argv_strings.insert(argv_strings.begin(), options.prefix.begin(), options.prefix.end());

  // The modes are taken before the program starts: once it runs, it may
  // have set its own.
  int terminal = -1;
  if (openpty(&master_, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  tcgetattr(master_, &initial_modes_);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    close(master_);
    // login_tty starts a new session with this terminal as its controlling one and as standard
    // input, output and error, so hang-up and resize signals reach the program.
    if (login_tty(terminal) != 0) _exit(125);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    // The tests kill the program with signals that dump core by default.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setenv("TERM", options.term.c_str(), 1);
    // ncurses prefers LINES and COLUMNS to the terminal's real size, so inherited values would
    // hide the size asked for here.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    unsetenv("ESCDELAY");
    // These come last, so an entry can override TERM or put back a variable removed above. putenv
    // keeps the pointer it is given, hence the copy.
    for (const std::string& entry : options.environment) putenv(strdup(entry.c_str()));
    exec_command(std::move(argv_strings));
  }
  // While the parent held this side open, the master would see no hang-up when the program ends,
  // and pump() could not report it.
  close(terminal);
  // pump() reads until nothing is left; on a blocking descriptor its last read would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &Callbacks::output, this);
  // Bold text in one of the first eight colours takes the bright one: bold with colour 1 is stored
  // as colour 9.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  screen_ = vterm_obtain_screen(vt_);
  // Member by member over a zeroed record: libvterm adds callbacks over its
  // versions (0.3.3 has sb_clear), and g++ wants every member of an
  // initializer list named, designated or not.
  static const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks callbacks{};
    callbacks.settermprop = &Callbacks::settermprop;
    callbacks.bell = &Callbacks::bell;
    return callbacks;
  }();
  // libvterm keeps the pointer and does not copy the record, so the record is static.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

TerminalSession::~TerminalSession() {
  // running() has already reaped a program that ended by itself; one killed here needs its own
  // waitpid, or it would stay a zombie.
  if (running()) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (vt_) vterm_free(vt_);
  if (master_ >= 0) close(master_);
}

void TerminalSession::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      // A full input queue may mean the program is itself blocked on writing output. Pumping lets
      // it go on and read its input, after which the write is tried again.
      if (errno == EAGAIN || errno == EINTR) {
        pump(10);
        continue;
      }
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A result of 0 means the wait passed without output, so callers may try again; -1 tells them to
// stop. Readable with nothing to read counts as -1 too, as does a master closed by
// close_terminal().
long TerminalSession::pump(int timeout_ms) {
  if (master_ < 0) return -1;
  pollfd pfd{master_, POLLIN, 0};
  if (poll(&pfd, 1, timeout_ms) <= 0) return 0;
  if ((pfd.revents & POLLIN) == 0) return -1;  // the program has gone
  char buffer[4096];
  long got = 0;
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
    raw_.append(buffer, static_cast<size_t>(n));
    got += n;
  }
  vterm_screen_flush_damage(screen_);
  total_bytes_ += got;
  return got == 0 ? -1 : got;
}

// The quiet time restarts with each output: with quiet_ms 300, output at 0 and 250 ms keeps it
// going until about 550 ms. max_ms bounds a program that never falls quiet.
long TerminalSession::settle(int quiet_ms, int max_ms) {
  const auto start = SteadyClock::now();
  auto last = SteadyClock::now();
  long got = 0;
  while (elapsed_ms(start) < max_ms) {
    const long n = pump(10);
    if (n > 0) {
      got += n;
      last = SteadyClock::now();
    } else if (n < 0) {
      break;
    } else if (elapsed_ms(last) >= quiet_ms) {
      break;
    }
  }
  return got;
}

// The screen is searched before the time is checked, so even max_ms 0 gets one look. Rows are
// joined with a newline, so text that wraps onto the next row is not found.
bool TerminalSession::wait_for_text(std::string_view text, int max_ms) {
  const auto start = SteadyClock::now();
  for (;;) {
    if (screen_text().find(text) != std::string::npos) return true;
    if (elapsed_ms(start) >= max_ms) return false;
    if (pump(10) < 0) {
      return screen_text().find(text) != std::string::npos;
    }
  }
}

bool TerminalSession::wait_for_cells(int column, int row, std::string_view text, int max_ms) {
  const auto shows = [&] {
    for (std::size_t i = 0; i < text.size(); ++i) {
      VTermScreenCell cell;
      // Positions are 1-based here and 0-based in libvterm: column 5, row 3 with i = 2 reads row
      // 2, column 6. Each byte of text is matched against one cell, which suits ASCII text.
      vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1 + static_cast<int>(i)}, &cell);
      // A cell never written holds 0 and counts as a space.
      const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      if (ch != static_cast<unsigned char>(text[i])) return false;
    }
    return true;
  };
  const auto start = SteadyClock::now();
  for (;;) {
    if (shows()) return true;
    if (elapsed_ms(start) >= max_ms) return false;
    if (pump(10) < 0) return shows();
  }
}

std::string TerminalSession::row_text(int row) const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int column = 0; column < columns; ++column) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    const uint32_t ch = cell.chars[0];
    // Each cell gives exactly one byte, so index k in the string is column k + 1 even where the
    // screen shows non-ASCII characters, which become '?'.
    text.push_back(ch == 0 ? ' ' : (ch < 128 ? static_cast<char>(ch) : '?'));
  }
  return text;
}

std::string TerminalSession::screen_text() const {
  int rows = 0, columns = 0;
  vterm_get_size(vt_, &rows, &columns);
  std::string text;
  for (int row = 1; row <= rows; ++row) text += row_text(row) + "\n";
  return text;
}

int TerminalSession::foreground(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return pc_colour(cell.fg, true);
}

int TerminalSession::background(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return pc_colour(cell.bg, false);
}

bool TerminalSession::bold(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.bold != 0;
}

bool TerminalSession::reverse(int column, int row) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.reverse != 0;
}

int TerminalSession::cursor_row() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int TerminalSession::cursor_column() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// waitpid can report an exit just once, so the result is kept in status_ and later calls answer
// from it. Signals are sent only after this check, since the pid of a reaped child may belong to
// another process.
bool TerminalSession::running() {
  if (status_ != -1) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    note_exit(status);
    return false;
  }
  return true;
}

void TerminalSession::note_exit(int status) {
  // Exit code 3 gives status 3 and signal 0; death by SIGKILL (9) gives status 137 and signal 9.
  // signal_ tells that apart from a program that exits with 137 itself.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void TerminalSession::kill(int signal_number) {
  if (running()) ::kill(pid_, signal_number);
}

bool TerminalSession::stop() {
  if (!running()) return false;
  ::kill(pid_, SIGSTOP);
  int status = 0;
  // WUNTRACED makes waitpid report a stop as well as an end. If the program ended first, this call
  // has reaped it, so the status must be noted here.
  if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  note_exit(status);
  return false;
}

void TerminalSession::write_as_other_program(std::string_view bytes) {
  // O_NOCTTY keeps the test process from taking this as its own controlling terminal.
  const int terminal = ::open(ptsname(master_), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(terminal, bytes.data(), bytes.size());
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(terminal);
}

void TerminalSession::set_modes(const termios& modes) { tcsetattr(master_, TCSANOW, &modes); }

void TerminalSession::close_terminal() {
  if (master_ >= 0) ::close(master_);
  // With -1 here, pump() reports the program as gone and the destructor does not close the
  // descriptor again.
  master_ = -1;
}

int TerminalSession::wait_exit(int max_ms) {
  const auto start = SteadyClock::now();
  while (running()) {
    if (elapsed_ms(start) >= max_ms) return -1;
    // Pumping while waiting keeps the program from blocking on a full terminal buffer before it
    // can exit. Once pump() returns -1 it does so at once, and the sleep stops the loop from
    // spinning.
    if (pump(5) < 0) usleep(1000);
  }
  // Output written just before the exit may still be queued; it is drained so that the screen and
  // raw_ hold the program's last words.
  while (pump(0) > 0) {
  }
  return status_;
}

void TerminalSession::resize(int rows, int columns) {
  // Both sizes change before the next pump(), so the redraw that follows SIGWINCH lands on an
  // emulator of the new size.
  vterm_set_size(vt_, rows, columns);
  set_window_size(rows, columns);
}

void TerminalSession::set_window_size(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

termios TerminalSession::modes() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

}  // namespace ddsvfo::e2e
