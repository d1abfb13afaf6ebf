// The line editor of console_read_line, with the DOS template keys: the
// previous line returned serves as a template, and the character at the
// current length of the line is the next one Ctrl-D brings back.
#include <string>
#include <string_view>

#include "console/console.h"

namespace ddsvfo {

namespace {

constexpr std::size_t kMaxLineLength = 126;

constexpr std::uint8_t kCtrlA = 1;
constexpr std::uint8_t kCtrlD = 4;
constexpr std::uint8_t kCtrlF = 6;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kCtrlS = 19;
constexpr std::uint8_t kEsc = 27;

std::string g_previous_line;

void add(std::string& line, char c) {
  if (line.size() >= kMaxLineLength) return;
  line.push_back(c);
  console_write_char(c);
}

void erase_last(std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  console_write_text("\b \b");
}

}  // namespace

std::string console_read_line(std::string_view typed) {
  std::string line;
  for (char c : typed) {
    if (static_cast<std::uint8_t>(c) >= 32) add(line, c);
  }
  for (;;) {
    const std::uint8_t key = read_key();
    switch (key) {
      case 0:
        // An extended key is ignored whole, scan code included.
        if (key_available()) read_key();
        break;
      case kEnter:
        console_new_line();
        g_previous_line = line;
        return line;
      case kBackspace:
      case kCtrlS:
        erase_last(line);
        break;
      case kEsc:
      case kCtrlA:
        while (!line.empty()) erase_last(line);
        break;
      case kCtrlD:
        if (line.size() < g_previous_line.size()) add(line, g_previous_line[line.size()]);
        break;
      case kCtrlF:
        while (line.size() < g_previous_line.size() && line.size() < kMaxLineLength) {
          add(line, g_previous_line[line.size()]);
        }
        break;
      default:
        if (key >= 32) add(line, static_cast<char>(key));
        break;
    }
  }
}

}  // namespace ddsvfo
