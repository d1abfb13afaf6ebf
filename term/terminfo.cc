// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/terminfo.h"

#include <term.h>
#include <unistd.h>

#include <functional>

namespace ddsvfo {

namespace {

// Reads the current terminal's terminfo entry into strings and callables that can be used without
// further lookups. String lookups share one helper that folds terminfo's two failure answers, null
// for an absent capability and -1 for a name that is not a string capability, into null. What it
// finds goes through tputs, which delivers bytes to a callback that appends them to a string
// reached by a file-level pointer. The readers work on whatever terminal is current, so curses or
// setupterm must have set one up first.
const char* string_capability(const char* name) {
  const char* cap = tigetstr(name);
  return cap == nullptr || cap == reinterpret_cast<char*>(-1) ? nullptr : cap;
}

// tputs hands out a capability's bytes one at a time, with its padding
// already dealt with; they are collected here.
std::string* g_collected = nullptr;

int collect_byte(int c) {
  g_collected->push_back(static_cast<char>(c));
  return c;
}

// The callback of tputs receives a byte and no context, so g_collected points at the local string
// for just this call. Two threads must therefore not be in here at once. A null capability gives
// an empty string.
std::string put_string(const char* cap) {
  std::string bytes;
  if (cap == nullptr) return bytes;
  g_collected = &bytes;
  tputs(cap, 1, collect_byte);
  g_collected = nullptr;
  return bytes;
}

std::string fixed_capability(const char* name) { return put_string(string_capability(name)); }

std::function<std::string(int)> one_parameter(const char* name) {
  const char* cap = string_capability(name);
  if (cap == nullptr) return {};
  // The lambda owns a copy of the template, because the string tigetstr returned belongs to the
  // terminal entry and goes away with del_curterm.
  return [raw = std::string(cap)](int a) { return put_string(tiparm(raw.c_str(), a)); };
}

bool has_flag(const char* name) { return tigetflag(name) > 0; }

TerminalCapabilities read_capabilities() {
  TerminalCapabilities caps;
  caps.foreground = one_parameter("setaf");
  caps.background = one_parameter("setab");
  const int colours = tigetnum("colors");
  // Colour needs both setters and at least 8 colours. With 256 colours but no setab the count is
  // 0, as it is when tigetnum answers -1 or -2.
  caps.colours = caps.foreground && caps.background && colours >= 8 ? colours : 0;
  caps.back_colour_erase = has_flag("bce");
  caps.move_in_standout = has_flag("msgr");
  caps.auto_margins = has_flag("am");
  caps.late_wrap = has_flag("xenl");
  caps.exit_attributes = fixed_capability("sgr0");
  caps.bold = fixed_capability("bold");
  caps.reverse = fixed_capability("rev");
  caps.clear = fixed_capability("clear");
  caps.erase_line = fixed_capability("el");
  caps.hide_cursor = fixed_capability("civis");
  caps.show_cursor = fixed_capability("cnorm");
  caps.ring = fixed_capability("bel");
  if (caps.ring.empty()) caps.ring = fixed_capability("flash");
  caps.line_start = fixed_capability("cr");
  caps.left1 = fixed_capability("cub1");
  caps.right1 = fixed_capability("cuf1");
  caps.up1 = fixed_capability("cuu1");
  caps.down1 = fixed_capability("cud1");
  if (const char* cup = string_capability("cup")) {
    caps.goto_cell = [raw = std::string(cup)](int row, int column) {
      return put_string(tiparm(raw.c_str(), row, column));
    };
  }
  caps.goto_column = one_parameter("hpa");
  caps.goto_row = one_parameter("vpa");
  caps.left = one_parameter("cub");
  caps.right = one_parameter("cuf");
  caps.up = one_parameter("cuu");
  caps.down = one_parameter("cud");
  if (const char* sgr = string_capability("sgr"); sgr != nullptr && !caps.exit_attributes.empty()) {
    caps.attributes = [raw = std::string(sgr)](bool bold, bool reverse) {
      // standout, underline, reverse, blink, dim, bold, invisible, protect,
      // alternate character set
      return put_string(tiparm(raw.c_str(), 0, 0, reverse ? 1 : 0, 0, 0, bold ? 1 : 0, 0, 0, 0));
    };
  }
  return caps;
}

}  // namespace

TerminalCapabilities current_terminal_capabilities() { return read_capabilities(); }

std::string capability_string(const char* name) { return fixed_capability(name); }

bool terminfo_capabilities(const std::string& term, TerminalCapabilities* caps) {
  // Each set-up makes a terminal of its own: the one before is freed.
  TERMINAL* before = cur_term;
  // Given a status pointer, setupterm returns an error instead of printing a message and exiting
  // the process.
  int status = 0;
  if (setupterm(term.c_str(), STDERR_FILENO, &status) != 0) return false;
  if (before != nullptr) del_curterm(before);
  // The new terminal is already current here and the old one freed, so this failure leaves only
  // *caps untouched.
  if (string_capability("cup") == nullptr) return false;
  *caps = read_capabilities();
  return true;
}

}  // namespace ddsvfo
