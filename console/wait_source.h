// SPDX-License-Identifier: GPL-3.0-or-later
// Something besides the terminal that the program's one wait (Console::wait)
// watches: a listening socket and its clients, say. A source is passive:
// before each wait it says which descriptors it wants watched, after the
// wait it handles what became ready, and it never waits or blocks itself. Every wait of the
// program serves the sources, the main loop's and the modal ones (a prompt's
// line input, a help page, the start-up pause) alike.
#ifndef DDSVFO_CONSOLE_WAIT_SOURCE_H_
#define DDSVFO_CONSOLE_WAIT_SOURCE_H_

#include <poll.h>

#include <span>
#include <vector>

namespace ddsvfo {

class WaitSource {
 public:
  virtual ~WaitSource() = default;

  // Appends the descriptors to watch in the coming wait, each with the
  // events wanted (POLLIN, POLLOUT); appending none is fine.
  virtual void add_watches(std::vector<pollfd>& watches) = 0;
  // True when the source has work that no descriptor will announce (input
  // already read but not yet served): the coming wait then does not block.
  virtual bool work_pending() { return false; }
  // Called after every wait with the entries this source appended, revents
  // as the wait left them (all 0 after a timeout or a signal). Must not
  // block.
  virtual void handle_ready(std::span<const pollfd> watches) = 0;
};


}  // namespace ddsvfo

#endif  // DDSVFO_CONSOLE_WAIT_SOURCE_H_
