// SPDX-License-Identifier: GPL-3.0-or-later
// Milliseconds on the steady clock, for the bounded waits of test helpers.
#ifndef DDSVFO_TESTING_ELAPSED_MS_H_
#define DDSVFO_TESTING_ELAPSED_MS_H_

#include <chrono>

namespace ddsvfo {

using SteadyClock = std::chrono::steady_clock;

// Whole milliseconds since `since`.
inline int elapsed_ms(SteadyClock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count());
}

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_ELAPSED_MS_H_
