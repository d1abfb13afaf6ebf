// Placeholder bodies until the console services land.
#include <cstdlib>
#include "console/console.h"
#include "console/console_ncurses.h"
#include "console/memory_console.h"
#include "console/number_format.h"
#include "console/number_parse.h"
namespace ddsvfo {
namespace { Screen g_screen; ConsoleBackend* g_backend = nullptr; }
Screen::Screen() {}
void Screen::clear() {}
void Screen::move_to(int, int) {}
void Screen::set_foreground(int) {}
void Screen::set_background(int) {}
void Screen::put(char) {}
std::string Screen::row_text(int) const { return {}; }
void console_attach(ConsoleBackend* b) { g_backend = b; }
const Screen& console_screen() { return g_screen; }
void console_clear() {}
void console_move_to(int, int) {}
void console_set_foreground(int) {}
void console_set_background(int) {}
void console_write_text(std::string_view) {}
void console_write_char(char) {}
void console_new_line() {}
void console_write_integer(long long, int) {}
void console_write_fixed(long double, int, int) {}
std::string console_read_line() { return {}; }
bool key_available() { return g_backend->key_available(); }
std::uint8_t read_key() { return g_backend->read_key(); }
bool console_wait_for_key(int t) { return g_backend->wait_for_key(t); }
void wait_any_key() {}
bool shift_held() { return false; }
void cursor_normal() {}
void cursor_hidden() {}
char to_upper(char c) { return c; }
void console_exit(const char* f, int s) { g_backend->exit_program(f, s); std::abort(); }
std::string format_integer(long long, int) { return {}; }
std::string format_fixed(long double, int, int) { return {}; }
bool parse_real(std::string_view, long double& v) { v = 0; return false; }
bool parse_integer(std::string_view, std::int32_t& v) { v = 0; return false; }
std::unique_ptr<ConsoleBackend> open_ncurses_console(std::string* e) { *e = "no console yet"; return nullptr; }
}  // namespace ddsvfo
