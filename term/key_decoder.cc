// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/key_decoder.h"

#include <algorithm>
#include <cstring>

namespace ddsvfo {

namespace {

constexpr std::uint8_t kBel = 7;
constexpr std::uint8_t kCan = 0x18;
constexpr std::uint8_t kSub = 0x1A;
constexpr std::uint8_t kEsc = 27;

// Longer than any key sequence a terminal sends (xterm's longest are about
// a dozen bytes); a longer one is a reply and is not kept.
constexpr std::size_t kMaxSequence = 32;

namespace s = scan_code;

constexpr PcKey scan(std::uint8_t code, bool shift = false) { return PcKey{true, code, shift}; }
constexpr PcKey unmapped() { return scan(s::kUnmapped); }

// A byte outside any sequence.
PcKey plain(std::uint8_t byte) {
  if (byte == 0) return unmapped();  // Ctrl-@ would otherwise look like half a key
  if (byte == 127) return PcKey{false, 8, false};
  return PcKey{false, byte, false};
}

// A PC gives the same scan code with Shift held; only the main loop's Left
// and Right care about the Shift state. Other modifiers (Ctrl, Alt) make a
// key without a PC counterpart here. `modifier` is xterm's: 1 + (1 Shift,
// 2 Alt, 4 Ctrl), 0 when absent.
PcKey cursor_key(std::uint8_t code, int modifier) {
  if (modifier <= 1) return scan(code);
  if (modifier == 2) return scan(code, true);
  return unmapped();
}

// F1..F10; with any modifier the PC's scan code would differ, and those
// keys are not used.
PcKey function_key(int number, int modifier) {
  if (number < 1 || number > 10 || modifier > 1) return unmapped();
  return scan(static_cast<std::uint8_t>(s::kF1 + number - 1));
}

std::uint8_t cursor_code(char final_byte) {
  switch (final_byte) {
    case 'A': return s::kUp;
    case 'B': return s::kDown;
    case 'C': return s::kRight;
    case 'D': return s::kLeft;
    case 'H': return s::kHome;
    default: return s::kEnd;  // 'F'
  }
}

// Decimal parameters separated by ';', an empty one read as 0. False for
// anything else (sub-parameters, private bytes).
bool parse_parameters(std::string_view text, std::vector<int>& values) {
  values.clear();
  if (text.empty()) return true;
  int value = 0;
  for (char c : text) {
    if (c == ';') {
      values.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 99999);
    } else {
      return false;
    }
  }
  values.push_back(value);
  return true;
}

constexpr KeyCapability kCapabilities[] = {
    {"kcuu1", scan(s::kUp)},          {"kcud1", scan(s::kDown)},
    {"kcub1", scan(s::kLeft)},        {"kcuf1", scan(s::kRight)},
    {"khome", scan(s::kHome)},        {"kend", scan(s::kEnd)},
    {"kich1", scan(s::kInsert)},      {"kdch1", scan(s::kDelete)},
    {"kpp", scan(s::kPageUp)},        {"knp", scan(s::kPageDown)},
    {"kf1", scan(s::kF1)},            {"kf2", scan(s::kF1 + 1)},
    {"kf3", scan(s::kF1 + 2)},        {"kf4", scan(s::kF1 + 3)},
    {"kf5", scan(s::kF1 + 4)},        {"kf6", scan(s::kF1 + 5)},
    {"kf7", scan(s::kF1 + 6)},        {"kf8", scan(s::kF1 + 7)},
    {"kf9", scan(s::kF1 + 8)},        {"kf10", scan(s::kF1 + 9)},
    {"kri", scan(s::kUp, true)},      {"kind", scan(s::kDown, true)},
    {"kLFT", scan(s::kLeft, true)},   {"kRIT", scan(s::kRight, true)},
    {"kHOM", scan(s::kHome, true)},   {"kEND", scan(s::kEnd, true)},
    {"kIC", scan(s::kInsert, true)},  {"kDC", scan(s::kDelete, true)},
    {"kPRV", scan(s::kPageUp, true)}, {"kNXT", scan(s::kPageDown, true)},
    {"kent", PcKey{false, 13, false}}, {"kbs", PcKey{false, 8, false}},
};

}  // namespace

std::span<const KeyCapability> key_capabilities() { return kCapabilities; }

// The order of known_, kept sorted so that a look-up halves it.
static bool by_sequence(const std::pair<std::string, PcKey>& known, std::string_view sequence) {
  return known.first < sequence;
}

void KeyDecoder::add_sequence(std::string_view sequence, PcKey key) {
  if (sequence.size() < 2 || sequence.size() > kMaxSequence ||
      static_cast<std::uint8_t>(sequence[0]) != kEsc) {
    return;
  }
  const auto at = std::lower_bound(known_.begin(), known_.end(), sequence, by_sequence);
  if (at != known_.end() && at->first == sequence) return;  // the first description wins
  known_.emplace(at, sequence, key);
}

void KeyDecoder::reset() {
  state_ = State::kGround;
  sequence_.clear();
  too_long_ = false;
  alt_ = false;
  counted_ = 0;
}

void KeyDecoder::start_escape() {
  reset();
  state_ = State::kEscape;
  sequence_.push_back(static_cast<char>(kEsc));
}

void KeyDecoder::end(std::vector<PcKey>& keys, bool is_key, PcKey key) {
  // Alt with any key is a key without a PC counterpart.
  if (is_key) keys.push_back(alt_ ? unmapped() : key);
  reset();
}

void KeyDecoder::end_nothing() { reset(); }

bool KeyDecoder::look_up(PcKey* key) const {
  if (too_long_) return false;
  const auto at = std::lower_bound(known_.begin(), known_.end(), sequence_, by_sequence);
  if (at == known_.end() || at->first != sequence_) return false;
  *key = at->second;
  return true;
}

void KeyDecoder::finish_csi(std::vector<PcKey>& keys) {
  PcKey key;
  if (look_up(&key)) return end(keys, true, key);
  if (too_long_) return end_nothing();
  const char final_byte = sequence_.back();
  const std::string_view body = std::string_view(sequence_).substr(2, sequence_.size() - 3);
  const std::size_t intermediates = body.find_first_of(" !\"#$%&'()*+,-./");
  // Private parameters (< = > ?) mark replies and SGR mouse reports;
  // intermediates mark replies too (keys that use them are in the
  // terminal's description).
  if (intermediates != std::string_view::npos) return end_nothing();
  if (!body.empty() && std::strchr("<=>?", body[0]) != nullptr) return end_nothing();
  std::vector<int> p;
  if (!parse_parameters(body, p)) return end_nothing();
  const int first = p.empty() ? 0 : p[0];
  const int modifier = p.size() > 1 ? p[1] : 0;
  const bool key_form = p.size() <= 2;  // [number [; modifier]]
  switch (final_byte) {
    case '~':
      // Bracketed-paste markers.
      if (first == 200 || first == 201) return end_nothing();
      if (!key_form) return end(keys, true, unmapped());
      switch (first) {
        case 1: case 7: return end(keys, true, cursor_key(s::kHome, modifier));
        case 2: return end(keys, true, cursor_key(s::kInsert, modifier));
        case 3: return end(keys, true, cursor_key(s::kDelete, modifier));
        case 4: case 8: return end(keys, true, cursor_key(s::kEnd, modifier));
        case 5: return end(keys, true, cursor_key(s::kPageUp, modifier));
        case 6: return end(keys, true, cursor_key(s::kPageDown, modifier));
        default: break;
      }
      if (first >= 11 && first <= 15) return end(keys, true, function_key(first - 10, modifier));
      if (first >= 17 && first <= 21) return end(keys, true, function_key(first - 11, modifier));
      return end(keys, true, unmapped());  // F11 and above, modifyOtherKeys
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
      if (key_form && first <= 1) return end(keys, true, cursor_key(cursor_code(final_byte), modifier));
      return end(keys, true, unmapped());
    case 'P': case 'Q': case 'R': case 'S':
      if (key_form && first <= 1) return end(keys, true, function_key(final_byte - 'P' + 1, modifier));
      // ESC [ row ; column R reports the cursor position.
      if (final_byte == 'R') return end_nothing();
      return end(keys, true, unmapped());
    case 'a': case 'b': case 'c': case 'd':
      // rxvt's shifted arrows; with parameters a device-attributes reply.
      if (!p.empty()) return end_nothing();
      switch (final_byte) {
        case 'a': return end(keys, true, scan(s::kUp, true));
        case 'b': return end(keys, true, scan(s::kDown, true));
        case 'c': return end(keys, true, scan(s::kRight, true));
        default: return end(keys, true, scan(s::kLeft, true));
      }
    // The keypad's centre key, Shift+Tab, keys in the "CSI u" form, rxvt's
    // Ctrl and Ctrl+Shift function keys.
    case 'E': case 'G': case 'Z': case 'u': case '^': case '@':
      return end(keys, true, unmapped());
    default:
      // Focus reports (I, O), mouse reports with parameters (M, m) and the
      // other replies.
      return end_nothing();
  }
}

void KeyDecoder::finish_ss3(std::vector<PcKey>& keys) {
  PcKey key;
  if (look_up(&key)) return end(keys, true, key);
  std::vector<int> p;
  if (too_long_ || !parse_parameters(std::string_view(sequence_).substr(2, sequence_.size() - 3), p)) {
    return end(keys, true, unmapped());
  }
  // Old xterms put the modifier alone before the final byte: ESC O 2 P.
  const int modifier = p.empty() ? 0 : p.back();
  const char final_byte = sequence_.back();
  switch (final_byte) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
      return end(keys, true, cursor_key(cursor_code(final_byte), modifier));
    case 'P': case 'Q': case 'R': case 'S':
      return end(keys, true, function_key(final_byte - 'P' + 1, modifier));
    case 'M':  // the keypad's Enter
      return end(keys, true, modifier <= 1 ? PcKey{false, 13, false} : unmapped());
    default:
      return end(keys, true, unmapped());
  }
}

void KeyDecoder::append(std::uint8_t byte) {
  if (sequence_.size() < kMaxSequence) {
    sequence_.push_back(static_cast<char>(byte));
  } else {
    too_long_ = true;
  }
}

bool KeyDecoder::interrupted(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (byte == kEsc) {
    start_escape();
    return true;
  }
  if (byte == kCan || byte == kSub) {
    end_nothing();
    return true;
  }
  if (byte < 0x20 || byte > 0x7E) {
    // Not part of any sequence: the sequence is dropped and the byte is
    // taken on its own.
    end_nothing();
    feed(byte, keys);
    return true;
  }
  return false;
}

void KeyDecoder::after_escape(std::uint8_t byte, std::vector<PcKey>& keys) {
  switch (byte) {
    case '[':
      state_ = State::kCsi;
      append(byte);
      return;
    case 'O':
      state_ = State::kSs3;
      append(byte);
      return;
    case ']': case 'P': case '_': case '^': case 'X':
      state_ = State::kString;
      counted_ = 0;
      return;
    case kEsc:
      alt_ = true;
      return;
    default: {
      append(byte);
      PcKey key;
      if (look_up(&key)) return end(keys, true, key);
      return end(keys, true, unmapped());  // Alt and a key
    }
  }
}

void KeyDecoder::in_csi(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (interrupted(byte, keys)) return;
  if (byte == '[' && sequence_.size() == 2) {
    state_ = State::kLinuxFunction;
    append(byte);
    return;
  }
  append(byte);
  if (byte >= 0x40) {
    if (sequence_.size() == 3 && byte == 'M') {
      PcKey key;
      if (look_up(&key)) return end(keys, true, key);
      state_ = State::kMouse;
      counted_ = 0;
      return;
    }
    return finish_csi(keys);
  }
  if (byte < 0x30) {
    // rxvt ends some keys with an intermediate byte: ESC [ 2 $.
    PcKey key;
    if (look_up(&key)) return end(keys, true, key);
  }
}

void KeyDecoder::in_linux_function(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (interrupted(byte, keys)) return;
  append(byte);
  PcKey key;
  if (look_up(&key)) return end(keys, true, key);
  // The Linux console's F1..F5: ESC [ [ A..E.
  if (byte >= 'A' && byte <= 'E') return end(keys, true, function_key(byte - 'A' + 1, 0));
  return end(keys, true, unmapped());
}

void KeyDecoder::in_ss3(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (interrupted(byte, keys)) return;
  append(byte);
  if (byte >= 0x40) finish_ss3(keys);
}

void KeyDecoder::in_string(std::uint8_t byte) {
  if (byte == kBel || byte == kCan || byte == kSub) {
    end_nothing();
  } else if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else {
    ++counted_;
  }
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<PcKey>& keys) {
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        start_escape();
      } else {
        keys.push_back(plain(byte));
      }
      return;
    case State::kEscape:
      return after_escape(byte, keys);
    case State::kCsi:
      return in_csi(byte, keys);
    case State::kLinuxFunction:
      return in_linux_function(byte, keys);
    case State::kSs3:
      return in_ss3(byte, keys);
    case State::kMouse:
      // Button, column and row, each one raw byte of any value.
      if (++counted_ == 3) end_nothing();
      return;
    case State::kString:
      return in_string(byte);
    case State::kStringEscape:
      if (byte == '\\') return end_nothing();
      // The ESC ended the string and begins the next sequence.
      start_escape();
      feed(byte, keys);
      return;
  }
}

void KeyDecoder::pause(std::vector<PcKey>& keys) {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      // ESC ESC and nothing more is Alt+Esc.
      if (alt_) {
        keys.push_back(unmapped());
      } else {
        keys.push_back(PcKey{false, kEsc, false});
      }
      break;
    case State::kCsi:
      // "ESC [" alone is Alt+[; a reply cut short is still no key.
      if (sequence_.size() == 2 || std::strchr("<=>?", sequence_[2]) == nullptr) {
        keys.push_back(unmapped());
      }
      break;
    case State::kLinuxFunction:
    case State::kSs3:
      keys.push_back(unmapped());
      break;
    case State::kMouse:
    case State::kStringEscape:
      break;
    case State::kString:
      if (counted_ == 0) keys.push_back(unmapped());  // Alt+] and the like
      break;
  }
  reset();
}

}  // namespace ddsvfo
