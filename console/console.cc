// SPDX-License-Identifier: GPL-3.0-or-later
// The console front: the screen model, the break key, the one wait and the
// keyboard helpers over the backend. The line editor lives in
// line_editor.cc.
#include "console/console.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/wait_source.h"

namespace ddsvfo {

void Console::check_break() {
  if (backend_->break_requested()) {
    backend_->drop_keys();
    backend_->present(screen_);
    const std::string report = exit_report();
    backend_->exit_program("^C\r\n", report.c_str(), 255);
  }
}

void Console::write(std::string_view text) {
  check_break();
  screen_.write(text);
}

// The rows above the cursor, which would otherwise vanish with the
// terminal's alternate screen.
std::string Console::farewell_text() const {
  std::string farewell;
  for (int row = 1; row < screen_.cursor_row(); ++row) {
    farewell += screen_.trimmed_row_text(row) + "\n";
  }
  return farewell;
}

void Console::attach(ConsoleBackend* backend) {
  backend_ = backend;
  screen_ = Screen(screen_.wipe());  // what was drawn on the old one is gone
  terminal_gone_ = false;
}

void Console::clear() {
  check_break();
  screen_.clear();
}

void Console::write_text(std::string_view text) { write(text); }

void Console::write_words(std::string_view text) {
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
    if (at > 0 && screen_.cursor_column() == 1) at = word;
    const int room = kScreenColumns - screen_.cursor_column() + 1;
    const auto needed = static_cast<int>(end - at);  // the blanks, then the word
    if (needed > room && screen_.cursor_column() > 1 &&
        static_cast<int>(end - word) <= kScreenColumns) {
      write("\r\n");
      at = word;
    }
    write(text.substr(at, end - at));
    at = end;
  }
}

void Console::write_char(char c) {
  write(std::string_view(&c, 1));
  // The bell is heard at once, not at the next wait for a key.
  if (c == '\a') show();
}

void Console::new_line() { write("\r\n"); }

bool Console::key_available() {
  check_break();
  return backend_->key_available();
}

int Console::termination_signal() {
  const int signal_number = backend_->termination_signal();
  if (signal_number != 0) return signal_number;
  return terminal_gone_ ? SIGHUP : 0;
}

void Console::set_termination(std::function<void(int)> finish) { finish_ = std::move(finish); }

void Console::wait(int timeout_ms) {
  check_break();
  if (backend_->key_available() || termination_signal() != 0) return;
  show();

  watches_.clear();
  const int terminal = backend_->input_descriptor();
  if (terminal >= 0) watches_.push_back({terminal, POLLIN, 0});
  std::vector<std::size_t> first;  // where each source's watches begin
  for (WaitSource* source : sources_) {
    first.push_back(watches_.size());
    source->add_watches(watches_);
    if (source->work_pending()) timeout_ms = 0;
  }

  backend_->wait(watches_, timeout_ms);

  check_break();
  if (terminal >= 0 && (watches_[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    terminal_gone_ = true;
  }
  // A program about to end by a signal has no use for the terminal's modes.
  if (backend_->take_continued() && termination_signal() == 0) backend_->resume();
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    const std::size_t end = i + 1 < first.size() ? first[i + 1] : watches_.size();
    sources_[i]->handle_ready(std::span<const pollfd>(watches_.data() + first[i], end - first[i]));
  }
}

void Console::show_now() {
  check_break();
  show();
}

std::uint8_t Console::read_key() {
  for (;;) {
    check_break();
    if (const int signal_number = termination_signal(); signal_number != 0) {
      if (finish_) finish_(signal_number);
      end_by_signal(signal_number);
    }
    if (backend_->key_available()) return backend_->read_key();
    wait(-1);
  }
}

void Console::wait_any_key() {
  read_key();
  while (key_available()) read_key();
}

void Console::remove_wait_source(WaitSource* source) { std::erase(sources_, source); }

void Console::set_exit_report(std::function<std::string()> report) {
  exit_report_ = std::move(report);
}

void Console::exit(const char* farewell, int status) {
  show();
  const std::string report = exit_report();
  backend_->exit_program(farewell, report.c_str(), status);
  std::abort();  // unreachable: a backend's exit_program does not return
}

void Console::end(int status) { exit(farewell_text().c_str(), status); }

void Console::end_by_signal(int signal_number) {
  const std::string farewell = farewell_text();
  show();
  const std::string report = exit_report();
  backend_->exit_by_signal(farewell.c_str(), report.c_str(), signal_number);
  std::abort();  // unreachable: a backend's exit_by_signal does not return
}

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace ddsvfo
