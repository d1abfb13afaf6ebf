// SPDX-License-Identifier: GPL-3.0-or-later
// The line editor of Console::read_line, with the DOS template keys: the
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

}  // namespace

void Console::add_to_line(std::string& line, char c) {
  if (line.size() >= kMaxLineLength) return;
  line.push_back(c);
  write_char(c);
}

void Console::erase_last(std::string& line) {
  if (line.empty()) return;
  line.pop_back();
  write_text("\b \b");
}

std::string Console::read_line(std::string_view typed) {
  std::string line;
  for (char c : typed) {
    if (static_cast<std::uint8_t>(c) >= 32) add_to_line(line, c);
  }
  for (;;) {
    const std::uint8_t key = read_key();
    switch (key) {
      case 0:
        // An extended key is ignored whole, scan code included.
        if (key_available()) read_key();
        break;
      case kEnter:
        new_line();
        previous_line_ = line;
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
        if (line.size() < previous_line_.size()) add_to_line(line, previous_line_[line.size()]);
        break;
      case kCtrlF:
        while (line.size() < previous_line_.size() && line.size() < kMaxLineLength) {
          add_to_line(line, previous_line_[line.size()]);
        }
        break;
      default:
        if (key >= 32) add_to_line(line, static_cast<char>(key));
        break;
    }
  }
}

}  // namespace ddsvfo
