// Placeholder bodies until the console services land.
#include "console/console.h"
#include "console/console_ncurses.h"
#include "console/number_format.h"
#include "console/number_parse.h"
namespace ddsvfo {
// Supplies bodies that do no work: texts come back empty, both parsers store 0 and return false,
// and opening the console returns null after writing a message through `e`, which must point to a
// string.
std::string console_read_line() { return {}; }
std::string format_integer(long long, int) { return {}; }
std::string format_fixed(long double, int, int) { return {}; }
bool parse_real(std::string_view, long double& v) { v = 0; return false; }
bool parse_integer(std::string_view, std::int32_t& v) { v = 0; return false; }
std::unique_ptr<ConsoleBackend> open_ncurses_console(std::string* e) { *e = "no console yet"; return nullptr; }
}  // namespace ddsvfo
