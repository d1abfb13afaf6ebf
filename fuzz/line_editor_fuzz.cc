// The line editor over arbitrary key sequences, ended by Enter: never
// crashes, never returns more than 126 characters or a control character.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/memory_console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ddsvfo::MemoryConsole keys;
  ddsvfo::console_attach(&keys);
  ddsvfo::console_move_to(3, 22);
  // Two lines, so that the second can recall the first.
  for (std::size_t i = 0; i < size; ++i) keys.push_char(data[i] == 13 ? 'x' : data[i]);
  keys.push_char(13);
  for (std::size_t i = 0; i < size; ++i) keys.push_char(data[size - 1 - i] == 13 ? 4 : data[size - 1 - i]);
  keys.push_char(13);
  for (int line = 0; line < 2; ++line) {
    const std::string text = ddsvfo::console_read_line();
    if (text.size() > 126) std::abort();
    for (unsigned char c : text) {
      if (c < 32) std::abort();
    }
  }
  return 0;
}
