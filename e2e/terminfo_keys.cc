// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/terminfo_keys.h"

#include <term.h>
#include <unistd.h>

namespace ddsvfo::e2e {

std::string terminal_key(const std::string& term, const char* capability) {
  // Each set-up makes a terminal of its own: the one before is freed.
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(term.c_str(), STDERR_FILENO, &status) != 0) return {};
  if (before != nullptr) del_curterm(before);
  const char* key = tigetstr(capability);
  if (key == nullptr || key == reinterpret_cast<char*>(-1)) return {};
  return key;
}

}  // namespace ddsvfo::e2e
