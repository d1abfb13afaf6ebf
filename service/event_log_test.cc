// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/event_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace ddsvfo {
namespace {

// What the reader of a pipe gets from `write`.
template <typename Write>
std::string through_pipe(Write write) {
  // The writing ends before the reading begins, all in one thread, so what `write` logs must fit
  // in the pipe's buffer.
  int fds[2];
  EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
  write(EventLog(fds[1]));
  // With the last write end closed, the read loop meets end of file; left open, it would wait
  // forever once the pipe is empty.
  close(fds[1]);
  std::string got;
  char chunk[256];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) got.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  return got;
}

TEST(EventLog, WritesEachLineWithItsLineFeed) {
  const std::string got = through_pipe([](const EventLog& log) {
    log.line("rigctld on 127.0.0.1:4532");
    log.line("client 127.0.0.1:50112 connected");
  });
  EXPECT_EQ(got, "rigctld on 127.0.0.1:4532\nclient 127.0.0.1:50112 connected\n");
}

TEST(EventLog, LeavesNoControlCharacterInALine) {
  struct Case {
    const char* text;
    const char* line;
  } const kCases[] = {
      {"Please check all settings!\a", "Please check all settings!"},
      {"\x1b[31mred\x1b[0m", " [31mred [0m"},
      {"two\r\nlines", "two  lines"},
      {"tab\tand DEL\x7f.", "tab and DEL ."},
      {"blanks at the end   ", "blanks at the end"},
      {"", ""},
  };
  // Replacement is byte for byte: ESC becomes one blank while the rest of its sequence stays as
  // text, and CR LF becomes two blanks. An empty text still gives a line feed.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(through_pipe([&](const EventLog& log) { log.line(c.text); }), std::string(c.line) + "\n");
  }
}

}  // namespace
}  // namespace ddsvfo
