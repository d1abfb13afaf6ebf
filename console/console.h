// SPDX-License-Identifier: GPL-3.0-or-later
// Console services: the text screen, keyboard and cursor as the rest of the
// program uses them, over the terminal backend that app/ chose. Positions
// are (column, row), 1-based, on an 80 x 25 screen; colours are PC palette
// numbers (see screen.h). Output follows the rules of Screen::put. The break
// key (Ctrl-C) acts at the next key read, console write or wait: pending
// keys are dropped, "^C" and a line break are written and the program ends
// with status 255, unsaved.
//
// The program waits in one place, Console::wait: for the terminal's input,
// the descriptors of the wait sources (wait_source.h) and the signals the
// program handles, with those signals held back everywhere else. Every key
// read that has to wait waits there.
#ifndef DDSVFO_CONSOLE_CONSOLE_H_
#define DDSVFO_CONSOLE_CONSOLE_H_

#include <poll.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_backend.h"
#include "console/screen.h"
#include "console/wait_source.h"

namespace ddsvfo {

class Console {
 public:
  // Over `backend`, with a fresh screen. The backend must outlive its use.
  explicit Console(ConsoleBackend* backend) : backend_(backend) {}
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Chooses another backend for every later operation and starts a fresh
  // screen; the wait sources, the hooks and the previous line stay.
  void attach(ConsoleBackend* backend);
  // The screen model, for renderers and tests.
  const Screen& screen() const { return screen_; }

  void clear();  // blank in the current colours, cursor at (1, 1)
  void move_to(int column, int row) { screen_.move_to(column, row); }  // off-screen: ignored
  void set_foreground(int colour) { screen_.set_foreground(colour); }  // 0..15
  void set_background(int colour) { screen_.set_background(colour); }  // 0..7
  void write_text(std::string_view text);
  void write_char(char c);
  // As write_text, for a message of the program's own that may be longer
  // than a row: a word (a run of non-blanks) that would not fit in what is
  // left of the row begins the next one, and the blanks before it are not
  // written. Only a word longer than a row is cut.
  void write_words(std::string_view text);
  void new_line();  // carriage return, line feed

  // Reads one line with echo and editing; the result excludes the line end.
  // Codes 32..255 are added while the line is shorter than 126 characters;
  // Backspace or Ctrl-S erase one character, Esc or Ctrl-A the whole line;
  // Ctrl-D and Ctrl-F bring back one character or the rest of the previous
  // line (the last one this console returned); Enter echoes CR LF and ends;
  // other keys are ignored. The line begins with `typed`, echoed as if its
  // characters had been typed: the key that opened a prompt can be the
  // first character of its entry.
  std::string read_line(std::string_view typed = {});

  // True while a key, or the second half of one, is pending; never waits.
  bool key_available();
  // Waits; a key without a character gives 0, then its scan code. A
  // termination signal (see set_termination) that comes first, or while it
  // waits, ends the program instead: the waits of the prompts, the help
  // pages and the start-up pause see it here.
  std::uint8_t read_key();

  // The one wait. Shows the screen, then waits once, until terminal input, a
  // signal, a ready descriptor of a wait source or `timeout_ms` (negative:
  // no limit), and lets the wait sources handle what they got; returns at
  // once when a key or a termination is already pending. The caller looks
  // again (key_available, termination_signal). Stop and continue are dealt
  // with inside (the terminal's modes re-entered, the screen repainted) and
  // are no event for the caller; the break key ends the program here.
  void wait(int timeout_ms);
  // Shows the screen now, as the wait would: for a caller about to be busy
  // (a frequency load) that wants the operator to see the change first.
  void show_now();
  // SIGHUP (the terminal closed, or gone without a word) or SIGTERM once
  // one has come, else 0; stays set. Never waits.
  int termination_signal();
  // What a termination signal does when a key read sees it: `finish` gets
  // the signal's number and ends the program (with end_by_signal). Without
  // one the program ends by the signal at once.
  void set_termination(std::function<void(int signal_number)> finish);
  // One read_key, then further reads, results discarded, while
  // key_available: the second code of an extended key and any type-ahead go
  // with the first.
  void wait_any_key();
  // Either Shift key was down with the last key read.
  bool shift_held() { return backend_->shift_held(); }

  void cursor_normal() { screen_.set_cursor_visible(true); }   // cursor shown
  void cursor_hidden() { screen_.set_cursor_visible(false); }  // cursor off

  // Adds `source` to every later wait, after those added before; the source
  // must stay alive until it is removed. Neither is called from inside a
  // source's own calls.
  void add_wait_source(WaitSource* source) { sources_.push_back(source); }
  void remove_wait_source(WaitSource* source);

  // What the program has to say once the terminal is restored, for what
  // went wrong out of the operator's sight while the screen was up (a trace
  // that lost lines). `report` is asked at every end through the console
  // (the ends below and the break key); what it returns, lines each ending
  // in '\n' or "" for nothing, goes to standard error after the farewell.
  void set_exit_report(std::function<std::string()> report);

  // Ends the program through the backend with `status`, the terminal
  // restored, after the output so far has been shown; then writes
  // `farewell` to the restored terminal.
  [[noreturn]] void exit(const char* farewell, int status);

  // The normal end: as exit, with the farewell being the text written above
  // the cursor (the save report and the sign-off line), which would
  // otherwise vanish with the terminal's alternate screen.
  [[noreturn]] void end(int status);
  // As end, but the process dies of `signal_number` (SIGHUP, SIGTERM) after
  // the farewell, so that the shell sees 128 + that number.
  [[noreturn]] void end_by_signal(int signal_number);

 private:
  void show() { backend_->present(screen_); }
  std::string exit_report() const { return exit_report_ ? exit_report_() : ""; }
  // The break key acts at the next key read, console write or wait.
  void check_break();
  void write(std::string_view text);
  std::string farewell_text() const;
  // The line editor's steps.
  void add_to_line(std::string& line, char c);
  void erase_last(std::string& line);

  ConsoleBackend* backend_;
  Screen screen_;
  std::vector<WaitSource*> sources_;
  std::vector<pollfd> watches_;  // kept between waits, to spare an allocation each
  std::function<void(int)> finish_;
  std::function<std::string()> exit_report_;
  // The terminal reported a hang-up on its input without a SIGHUP (or
  // before it): as good as one, and the input would be ready for ever.
  bool terminal_gone_ = false;
  // The last line read_line returned: the template of Ctrl-D and Ctrl-F.
  std::string previous_line_;
};

// Only 'a'..'z' change.
char to_upper(char c);

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_CONSOLE_H_
