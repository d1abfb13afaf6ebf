#include "e2e/terminfo_keys.h"

#include <term.h>
#include <unistd.h>

namespace ddsvfo::e2e {

std::string terminal_key(const std::string& term, const char* capability) {
  int status = 0;
  if (setupterm(term.c_str(), STDERR_FILENO, &status) != 0) return {};
  const char* key = tigetstr(capability);
  if (key == nullptr || key == reinterpret_cast<char*>(-1)) return {};
  return key;
}

}  // namespace ddsvfo::e2e
