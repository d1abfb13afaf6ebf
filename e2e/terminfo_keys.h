// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes a terminal type sends for a key, as its terminfo entry has them
// (the program reads keys through the same entry).
#ifndef DDSVFO_E2E_TERMINFO_KEYS_H_
#define DDSVFO_E2E_TERMINFO_KEYS_H_

#include <string>

namespace ddsvfo::e2e {

// `capability` is a terminfo key name such as "kcuf1" (Right) or "kf10".
// Empty when the type or the key is unknown.
std::string terminal_key(const std::string& term, const char* capability);

}  // namespace ddsvfo::e2e

#endif  // DDSVFO_E2E_TERMINFO_KEYS_H_
