// The console front: the screen model, the break key, the one wait and the
// keyboard helpers over the attached backend. The line editor lives in
// line_editor.cc.
#include "console/console.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/wait_source.h"

namespace ddsvfo {

namespace {

ConsoleBackend* g_backend = nullptr;
Screen g_screen;
std::vector<WaitSource*> g_sources;
std::vector<pollfd> g_watches;  // kept between waits, to spare an allocation each
std::function<void(int)> g_finish;
std::function<std::string()> g_exit_report;
// The terminal reported a hang-up on its input without a SIGHUP (or before
// it): as good as one, and the input would be ready for ever.
bool g_terminal_gone = false;

void show() { g_backend->present(g_screen); }

std::string exit_report() { return g_exit_report != nullptr ? g_exit_report() : ""; }

// The break key acts at the next key read, console write or wait.
void check_break() {
  if (g_backend->break_requested()) {
    g_backend->drop_keys();
    g_backend->present(g_screen);
    const std::string report = exit_report();
    g_backend->exit_program("^C\r\n", report.c_str(), 255);
  }
}

void write(std::string_view text) {
  check_break();
  for (char c : text) g_screen.put(c);
}

// The rows above the cursor, which would otherwise vanish with the
// terminal's alternate screen.
std::string farewell_text() {
  std::string farewell;
  for (int row = 1; row < g_screen.cursor_row(); ++row) {
    farewell += g_screen.trimmed_row_text(row) + "\n";
  }
  return farewell;
}

}  // namespace

void console_attach(ConsoleBackend* backend) {
  g_backend = backend;
  g_screen = Screen();
  g_terminal_gone = false;
}

const Screen& console_screen() { return g_screen; }

void console_clear() {
  check_break();
  g_screen.clear();
}

void console_move_to(int column, int row) { g_screen.move_to(column, row); }
void console_set_foreground(int colour) { g_screen.set_foreground(colour); }
void console_set_background(int colour) { g_screen.set_background(colour); }

void console_write_text(std::string_view text) { write(text); }

void console_write_words(std::string_view text) {
  check_break();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t word = text.find_first_not_of(' ', at);
    if (word == std::string_view::npos) {
      write(text.substr(at));  // blanks at the end, as given
      return;
    }
    std::size_t end = text.find(' ', word);
    if (end == std::string_view::npos) end = text.size();
    // A row just filled to its end leaves the blanks after it unwritten.
    if (at > 0 && g_screen.cursor_column() == 1) at = word;
    const int room = kScreenColumns - g_screen.cursor_column() + 1;
    const auto needed = static_cast<int>(end - at);  // the blanks, then the word
    if (needed > room && g_screen.cursor_column() > 1 &&
        static_cast<int>(end - word) <= kScreenColumns) {
      write("\r\n");
      at = word;
    }
    write(text.substr(at, end - at));
    at = end;
  }
}

void console_write_char(char c) {
  write(std::string_view(&c, 1));
  // The bell is heard at once, not at the next wait for a key.
  if (c == '\a') show();
}

void console_new_line() { write("\r\n"); }

bool key_available() {
  check_break();
  return g_backend->key_available();
}

int console_termination_signal() {
  const int signal_number = g_backend->termination_signal();
  if (signal_number != 0) return signal_number;
  return g_terminal_gone ? SIGHUP : 0;
}

void console_set_termination(std::function<void(int)> finish) { g_finish = std::move(finish); }

void console_wait(int timeout_ms) {
  check_break();
  if (g_backend->key_available() || console_termination_signal() != 0) return;
  show();

  g_watches.clear();
  const int terminal = g_backend->input_descriptor();
  if (terminal >= 0) g_watches.push_back({terminal, POLLIN, 0});
  std::vector<std::size_t> first;  // where each source's watches begin
  for (WaitSource* source : g_sources) {
    first.push_back(g_watches.size());
    source->add_watches(g_watches);
    if (source->work_pending()) timeout_ms = 0;
  }

  g_backend->wait(g_watches, timeout_ms);

  check_break();
  if (terminal >= 0 && (g_watches[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    g_terminal_gone = true;
  }
  // A program about to end by a signal has no use for the terminal's modes.
  if (g_backend->take_continued() && console_termination_signal() == 0) g_backend->resume();
  for (std::size_t i = 0; i < g_sources.size(); ++i) {
    const std::size_t end = i + 1 < first.size() ? first[i + 1] : g_watches.size();
    g_sources[i]->handle_ready(std::span<const pollfd>(g_watches.data() + first[i], end - first[i]));
  }
}

std::uint8_t read_key() {
  for (;;) {
    check_break();
    if (const int signal_number = console_termination_signal(); signal_number != 0) {
      if (g_finish != nullptr) g_finish(signal_number);
      console_end_by_signal(signal_number);
    }
    if (g_backend->key_available()) return g_backend->read_key();
    console_wait(-1);
  }
}

void wait_any_key() {
  read_key();
  while (key_available()) read_key();
}

bool shift_held() { return g_backend->shift_held(); }

void cursor_normal() { g_screen.set_cursor_visible(true); }
void cursor_hidden() { g_screen.set_cursor_visible(false); }

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void console_set_exit_report(std::function<std::string()> report) {
  g_exit_report = std::move(report);
}

void console_exit(const char* farewell, int status) {
  show();
  const std::string report = exit_report();
  g_backend->exit_program(farewell, report.c_str(), status);
  std::abort();  // unreachable: a backend's exit_program does not return
}

void console_end(int status) { console_exit(farewell_text().c_str(), status); }

void console_end_by_signal(int signal_number) {
  const std::string farewell = farewell_text();
  show();
  const std::string report = exit_report();
  g_backend->exit_by_signal(farewell.c_str(), report.c_str(), signal_number);
  std::abort();  // unreachable: a backend's exit_by_signal does not return
}

void console_add_wait_source(WaitSource* source) { g_sources.push_back(source); }

void console_remove_wait_source(WaitSource* source) { std::erase(g_sources, source); }

}  // namespace ddsvfo
