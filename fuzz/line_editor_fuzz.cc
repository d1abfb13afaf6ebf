// SPDX-License-Identifier: GPL-3.0-or-later
// The line editor over arbitrary key sequences, ended by Enter: never
// crashes, never returns more than 126 characters or a control character.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"

namespace {

// Queues the bytes as keys: 0 and the next byte make an extended key, and
// Enter becomes `enter_stands_for` so that each line ends only where we say.
void push_keys(ddsvfo::MemoryConsole& keys, const std::vector<std::uint8_t>& bytes,
               std::uint8_t enter_stands_for) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == 0) {
      if (i + 1 < bytes.size()) keys.push_extended(bytes[++i]);
    } else {
      keys.push_char(bytes[i] == 13 ? enter_stands_for : bytes[i]);
    }
  }
  keys.push_char(13);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ddsvfo::MemoryConsole keys;
  ddsvfo::Console console(&keys);
  console.move_to(3, 22);
  // Two lines, so that the second can recall the first.
  const std::vector<std::uint8_t> first(data, data + size);
  const std::vector<std::uint8_t> second(first.rbegin(), first.rend());
  push_keys(keys, first, 'x');
  push_keys(keys, second, 4);
  for (int line = 0; line < 2; ++line) {
    const std::string text = console.read_line();
    if (text.size() > 126) std::abort();
    for (unsigned char c : text) {
      if (c < 32) std::abort();
    }
  }
  return 0;
}
