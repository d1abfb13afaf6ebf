// The console front: the screen model, the break key, and the keyboard
// helpers over the attached backend. The line editor lives in line_editor.cc.
#include "console/console.h"

#include <cstdlib>

#include "console/number_format.h"

namespace ddsvfo {

namespace {

ConsoleBackend* g_backend = nullptr;
Screen g_screen;

// The break key acts at the next key read or console write.
void check_break() {
  if (g_backend->break_requested()) {
    g_backend->drop_keys();
    g_backend->present(g_screen);
    g_backend->exit_program("^C\r\n", 255);
  }
}

void show() { g_backend->present(g_screen); }

void write(std::string_view text) {
  check_break();
  for (char c : text) g_screen.put(c);
}

}  // namespace

void console_attach(ConsoleBackend* backend) {
  g_backend = backend;
  g_screen = Screen();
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

void console_write_char(char c) {
  write(std::string_view(&c, 1));
  // The bell is heard at once, not at the next wait for a key.
  if (c == '\a') show();
}

void console_new_line() { write("\r\n"); }

void console_write_integer(long long value, int width) { write(format_integer(value, width)); }

void console_write_fixed(Extended value, int width, int decimals) {
  write(format_fixed(value, width, decimals));
}

bool key_available() {
  check_break();
  return g_backend->key_available();
}

std::uint8_t read_key() {
  check_break();
  if (!g_backend->key_available()) {
    show();
    // A blocking read returns early when the break key is pressed.
    while (!g_backend->wait_for_key(-1)) check_break();
  }
  check_break();
  return g_backend->read_key();
}

bool console_wait_for_key(int timeout_ms) {
  check_break();
  if (g_backend->key_available()) return true;
  show();
  const bool available = g_backend->wait_for_key(timeout_ms);
  check_break();
  return available;
}

void wait_any_key() {
  read_key();
  while (key_available()) read_key();
}

bool shift_held() { return g_backend->shift_held(); }

void cursor_normal() { g_screen.set_cursor_visible(true); }
void cursor_hidden() { g_screen.set_cursor_visible(false); }

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void console_exit(const char* farewell, int status) {
  show();
  g_backend->exit_program(farewell, status);
  std::abort();  // unreachable: a backend's exit_program does not return
}

void console_end(int status) {
  std::string farewell;
  for (int row = 1; row < g_screen.cursor_row(); ++row) {
    farewell += g_screen.trimmed_row_text(row) + "\n";
  }
  console_exit(farewell.c_str(), status);
}

}  // namespace ddsvfo
