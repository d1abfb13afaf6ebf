// SPDX-License-Identifier: GPL-3.0-or-later
// The log of a run without a screen: one line per event on a descriptor,
// standard error by default, where journald takes each line as one entry
// of the service's journal. Lines carry no colour or cursor codes.
#ifndef DDSVFO_SERVICE_EVENT_LOG_H_
#define DDSVFO_SERVICE_EVENT_LOG_H_

#include <string>
#include <string_view>

namespace ddsvfo {

class EventLog {
 public:
  // The descriptor is the caller's, left open.
  explicit EventLog(int fd = 2) : fd_(fd) {}

  // Writes `text` and a line feed in one write(2), so that lines of other
  // writers never cut into it. A control character (the bell, ESC, a line
  // break inside) becomes a blank, and blanks at the end go. A write that
  // fails (the reader gone) loses the line: nothing else depends on it.
  void line(std::string_view text) const;

  // `text` as line() writes it, without the line feed.
  static std::string clean(std::string_view text);

 private:
  int fd_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_SERVICE_EVENT_LOG_H_
