// Console services: the text screen, keyboard and cursor as the rest of the
// program uses them. Positions are (column, row), 1-based, on an 80 x 25
// screen; colours are PC palette numbers (see screen.h). Output follows the
// rules of Screen::put. The break key (Ctrl-C) acts at the next key read,
// console write or wait: pending keys are dropped, "^C" and a line break are
// written and the program ends with status 255, unsaved.
//
// The program waits in one place, console_wait: for the terminal's input,
// the descriptors of the wait sources (wait_source.h) and the signals the
// program handles, with those signals held back everywhere else. Every key
// read that has to wait waits there.
#ifndef DDSVFO_CONSOLE_CONSOLE_H_
#define DDSVFO_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console_backend.h"
#include "console/screen.h"

namespace ddsvfo {

// Chooses the backend for every later operation and starts a fresh screen.
// The backend must outlive its use.
void console_attach(ConsoleBackend* backend);
// The screen model, for renderers and tests.
const Screen& console_screen();

void console_clear();  // blank in the current colours, cursor at (1, 1)
void console_move_to(int column, int row);  // off-screen positions are ignored
void console_set_foreground(int colour);    // 0..15
void console_set_background(int colour);    // 0..7
void console_write_text(std::string_view text);
void console_write_char(char c);
// As console_write_text, for a message of the program's own that may be
// longer than a row: a word (a run of non-blanks) that would not fit in
// what is left of the row begins the next one, and the blanks before it
// are not written. Only a word longer than a row is cut.
void console_write_words(std::string_view text);
void console_new_line();  // carriage return, line feed

// Reads one line with echo and editing; the result excludes the line end.
// Codes 32..255 are added while the line is shorter than 126 characters;
// Backspace or Ctrl-S erase one character, Esc or Ctrl-A the whole line;
// Ctrl-D and Ctrl-F bring back one character or the rest of the previous
// line; Enter echoes CR LF and ends; other keys are ignored. The line
// begins with `typed`, echoed as if its characters had been typed: the key
// that opened a prompt can be the first character of its entry.
std::string console_read_line(std::string_view typed = {});

// True while a key, or the second half of one, is pending; never waits.
bool key_available();
// Waits; a key without a character gives 0, then its scan code. A
// termination signal (see console_set_termination) that comes first, or
// while it waits, ends the program instead: the waits of the prompts, the
// help pages and the start-up pause see it here.
std::uint8_t read_key();

// The one wait. Shows the screen, then waits once, until terminal input, a
// signal, a ready descriptor of a wait source or `timeout_ms` (negative: no
// limit), and lets the wait sources handle what they got; returns at once
// when a key or a termination is already pending. The caller looks again
// (key_available, console_termination_signal). Stop and continue are dealt
// with inside (the terminal's modes re-entered, the screen repainted) and
// are no event for the caller; the break key ends the program here.
void console_wait(int timeout_ms);
// SIGHUP (the terminal closed, or gone without a word) or SIGTERM once one
// has come, else 0; stays set. Never waits.
int console_termination_signal();
// What a termination signal does when a key read sees it: `finish` gets the
// signal's number and ends the program (with console_end_by_signal). Without
// one the program ends by the signal at once.
void console_set_termination(std::function<void(int signal_number)> finish);
// One read_key, then further reads, results discarded, while key_available:
// the second code of an extended key and any type-ahead go with the first.
void wait_any_key();
// Either Shift key was down with the last key read.
bool shift_held();

void cursor_normal();  // cursor shown
void cursor_hidden();  // cursor off

// Only 'a'..'z' change.
char to_upper(char c);

// What the program has to say once the terminal is restored, for what went
// wrong out of the operator's sight while the screen was up (a trace that
// lost lines). `report` is asked at every end through the console (the
// ends below and the break key); what it returns, lines each ending in
// '\n' or "" for nothing, goes to standard error after the farewell.
void console_set_exit_report(std::function<std::string()> report);

// Ends the program through the backend with `status`, the terminal restored,
// after the output so far has been shown; then writes `farewell` to the
// restored terminal.
[[noreturn]] void console_exit(const char* farewell, int status);

// The normal end: as console_exit, with the farewell being the text written
// above the cursor (the save report and the sign-off line), which would
// otherwise vanish with the terminal's alternate screen.
[[noreturn]] void console_end(int status);
// As console_end, but the process dies of `signal_number` (SIGHUP, SIGTERM)
// after the farewell, so that the shell sees 128 + that number.
[[noreturn]] void console_end_by_signal(int signal_number);

}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_CONSOLE_H_
