// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/event_log.h"

#include <unistd.h>

#include <cerrno>

namespace ddsvfo {

std::string EventLog::clean(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // character.
    const auto code = static_cast<unsigned char>(c);
    line += (code < 0x20 || code == 0x7F) ? ' ' : c;
  }
  // With nothing but blanks the search gives npos, and npos + 1 wraps to 0, so the whole line
  // goes.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

void EventLog::line(std::string_view text) const {
  const std::string out = clean(text) + "\n";
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace ddsvfo
