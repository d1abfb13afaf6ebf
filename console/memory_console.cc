#include "console/memory_console.h"

namespace ddsvfo {

namespace {
constexpr long kMaxIdleCalls = 100000;
}

void MemoryConsole::push_char(std::uint8_t code, bool shift) { keys_.push_back({code, shift}); }

void MemoryConsole::push_extended(std::uint8_t scan_code, bool shift) {
  keys_.push_back({0, shift});
  keys_.push_back({scan_code, shift});
}

void MemoryConsole::push_text(std::string_view text) {
  for (char c : text) push_char(static_cast<std::uint8_t>(c));
}

void MemoryConsole::present(const Screen&) { ++presents_; }

bool MemoryConsole::key_available() { return !keys_.empty(); }

std::uint8_t MemoryConsole::read_key() {
  if (keys_.empty() && !wait_for_key(-1)) throw ScriptExhausted{};
  const Key key = keys_.front();
  keys_.pop_front();
  shift_ = key.shift;
  idle_calls_ = 0;
  return key.code;
}

bool MemoryConsole::wait_for_key(int timeout_ms) {
  if (!keys_.empty() || break_) return !keys_.empty();
  if (on_idle) on_idle();
  if (!keys_.empty()) {
    idle_calls_ = 0;
    return true;
  }
  if (timeout_ms < 0 || ++idle_calls_ > kMaxIdleCalls) throw ScriptExhausted{};
  return false;
}

void MemoryConsole::exit_program(const char*, int status) { throw ConsoleExit{status}; }

}  // namespace ddsvfo
