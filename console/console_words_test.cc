// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"

namespace ddsvfo {
namespace {

// The rows a message fills, written from `column` of row 1, blanks at the
// ends of rows trimmed.
std::vector<std::string> rows_of(const std::string& text, int column = 1) {
  MemoryConsole console;
  Console front(&console);
  front.move_to(column, 1);
  front.write_words(text);
  std::vector<std::string> rows;
  for (int row = 1; row <= front.screen().cursor_row(); ++row) {
    rows.push_back(front.screen().trimmed_row_text(row));
  }
  return rows;
}

TEST(ConsoleWords, LongMessagesBreakBetweenWords) {
  const std::string port =
      "Printer port 2 (0x378) not available: ioperm: Operation not permitted (run as root or "
      "give the program CAP_SYS_RAWIO; under kernel lockdown use --port=ppdev)";
  const std::string x79(79, 'x');
  const std::string x80(80, 'x');
  const std::string x90(90, 'x');
  struct Case {
    std::string text;
    int column;
    std::vector<std::string> rows;
  } const kCases[] = {
      {port, 1,
       {"Printer port 2 (0x378) not available: ioperm: Operation not permitted (run as",
        "root or give the program CAP_SYS_RAWIO; under kernel lockdown use --port=ppdev)"}},
      {"short words fit", 1, {"short words fit"}},
      {"       leading blanks stay", 1, {"       leading blanks stay"}},
      {x79 + " a", 1, {x79, "a"}},          // the blank would end the row: not written
      {x80 + " a", 1, {x80, "a"}},          // a full row: no blank at the start of the next
      {"a " + x80, 1, {"a", x80, ""}},      // a row's worth goes to a row of its own
      {"a " + x90, 1, {"a " + x90.substr(0, 78), x90.substr(78)}},  // longer: cut
      {"ab cd", 78, {std::string(77, ' ') + "ab", "cd"}},  // from the cursor on
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rows_of(c.text, c.column), c.rows);
  }
}

}  // namespace
}  // namespace ddsvfo
