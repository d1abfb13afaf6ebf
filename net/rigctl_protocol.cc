// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rigctl_protocol.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "net/rig_state.h"

namespace ddsvfo {

namespace {

enum class Command {
  kSetFreq,
  kGetFreq,
  kSetMode,
  kGetMode,
  kSetVfo,
  kGetVfo,
  kSetPtt,
  kGetPtt,
  kGetSplitVfo,
  kGetPowerstat,
  kGetLockMode,
  kChkVfo,
  kDumpState,
  kDumpCaps,
  kSetSplitVfo,
  kSetSplitFreq,
  kGetSplitFreq,
  kSetSplitMode,
  kGetSplitMode,
  kGetInfo,
  kSetRit,
  kGetRit,
  kSetXit,
  kGetXit,
  kSetTuningStep,
  kGetTuningStep,
  kGetDcd,
  kSetDcd,
};

// Names, one-byte codes and argument counts as rigctld 4.5 has them; code 0
// for a command known by its long name only.
constexpr int kMaxArguments = 2;

struct CommandEntry {
  unsigned char code;
  std::string_view name;
  Command command;
  int arguments;
};

constexpr CommandEntry kCommands[] = {
    {'F', "set_freq", Command::kSetFreq, 1},
    {'f', "get_freq", Command::kGetFreq, 0},
    {'M', "set_mode", Command::kSetMode, 2},
    {'m', "get_mode", Command::kGetMode, 0},
    {'V', "set_vfo", Command::kSetVfo, 1},
    {'v', "get_vfo", Command::kGetVfo, 0},
    {'T', "set_ptt", Command::kSetPtt, 1},
    {'t', "get_ptt", Command::kGetPtt, 0},
    {'s', "get_split_vfo", Command::kGetSplitVfo, 0},
    {0x88, "get_powerstat", Command::kGetPowerstat, 0},
    {0xa3, "get_lock_mode", Command::kGetLockMode, 0},
    {0xf0, "chk_vfo", Command::kChkVfo, 0},
    {0x8f, "dump_state", Command::kDumpState, 0},
    {'1', "dump_caps", Command::kDumpCaps, 0},
    {'S', "set_split_vfo", Command::kSetSplitVfo, 2},
    {'I', "set_split_freq", Command::kSetSplitFreq, 1},
    {'i', "get_split_freq", Command::kGetSplitFreq, 0},
    {'X', "set_split_mode", Command::kSetSplitMode, 2},
    {'x', "get_split_mode", Command::kGetSplitMode, 0},
    {'_', "get_info", Command::kGetInfo, 0},
    {'J', "set_rit", Command::kSetRit, 1},
    {'j', "get_rit", Command::kGetRit, 0},
    {'Z', "set_xit", Command::kSetXit, 1},
    {'z', "get_xit", Command::kGetXit, 0},
    {'N', "set_ts", Command::kSetTuningStep, 1},
    {'n', "get_ts", Command::kGetTuningStep, 0},
    {0x8b, "get_dcd", Command::kGetDcd, 0},
    // Not a Hamlib command; asked for by clients that guess, refused as a
    // rig without a squelch line refuses it.
    {0, "set_dcd", Command::kSetDcd, 1},
};

// Hamlib's mode names, each with the passband a 0 asks for: the first filter
// width Hamlib's dummy rig lists for the mode's family, 2400 Hz elsewhere.
struct ModeEntry {
  std::string_view name;
  std::int32_t normal_passband_hz;
};

constexpr ModeEntry kModes[] = {
    {"AM", 8000},      {"CW", 500},       {"USB", 2400},     {"LSB", 2400},    {"RTTY", 300},
    {"FM", 15000},     {"WFM", 230000},   {"CWR", 500},      {"RTTYR", 300},   {"AMS", 8000},
    {"PKTLSB", 2400},  {"PKTUSB", 2400},  {"PKTFM", 15000},  {"PKTFMN", 15000}, {"ECSSUSB", 2400},
    {"ECSSLSB", 2400}, {"FAX", 2400},     {"SAM", 8000},     {"SAL", 8000},    {"SAH", 8000},
    {"DSB", 2400},     {"FMN", 15000},    {"PKTAM", 8000},   {"P25", 15000},   {"D-STAR", 15000},
    {"DPMR", 15000},   {"NXDN-VN", 15000}, {"NXDN-N", 15000}, {"DCR", 15000},  {"AMN", 8000},
    {"PSK", 300},      {"PSKR", 300},     {"C4FM", 15000},   {"SPEC", 2400},
};

constexpr std::string_view kVfoNames[kVfoCount] = {"VFOA", "VFOB", "VFOC", "VFOD"};

// The capability block of rigctld's protocol 1, as netrigctl_open reads it:
// the receive and transmit ranges (filled in per call), one tuning step of
// 1 Hz, any filter, no RIT/XIT/IF shift, no functions, levels or
// parameters. targetable_vfo=0x3 (frequency and mode) keeps the client from
// switching VFOs to read them; the VFO list 0x7 (A, B, C) makes it name them
// VFOA/VFOB/VFOC on the wire; 0x1ff are the modes AM to RTTYR.
constexpr std::string_view kRangeTail = " 0x1ff -1 -1 0x7 0x0\n0 0 0 0 0 0 0\n";
constexpr std::string_view kTxRangeTail = " 0x1ff 1 1 0x7 0x0\n0 0 0 0 0 0 0\n";
constexpr std::string_view kStateTail =
    "0x1ff 1\n0 0\n0x1ff 0\n0 0\n0\n0\n0\n0\n\n\n"
    "0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n"
    "vfo_ops=0x0\nptt_type=0x1\ntargetable_vfo=0x3\n"
    "has_set_vfo=1\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n"
    "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\n"
    "timeout=1000\nrig_model=2\nrigctld_version=ddsvfo\ndone\n";

// The lines of Hamlib's dumpcaps that clients look for (CQRLOG scans the
// power, VFO, Morse and voice ones), in its format.
constexpr std::string_view kCaps =
    "Caps dump for model: 2\n"
    "Model name:\tddsvfo\n"
    "Mfg name:\tddsvfo\n"
    "Rig type:\tOther\n"
    "PTT type:\tRig capable\n"
    "DCD type:\tNone\n"
    "Port type:\tNetwork link\n"
    "Has targetable VFO: Y\n"
    "Max RIT: -0.0kHz/+0.0kHz\n"
    "Max XIT: -0.0kHz/+0.0kHz\n"
    "Mode list: AM CW USB LSB RTTY FM WFM CWR RTTYR \n"
    "VFO list: VFOA VFOB VFOC \n"
    "Can set Frequency:\tY\n"
    "Can get Frequency:\tY\n"
    "Can set Mode:\tY\n"
    "Can get Mode:\tY\n"
    "Can set VFO:\tY\n"
    "Can get VFO:\tY\n"
    "Can set PTT:\tY\n"
    "Can get PTT:\tY\n"
    "Can get DCD:\tN\n"
    "Can set Split Freq:\tY\n"
    "Can get Split Freq:\tY\n"
    "Can set Split Mode:\tY\n"
    "Can get Split Mode:\tY\n"
    "Can set Split VFO:\tY\n"
    "Can get Split VFO:\tY\n"
    "Can set Tuning Step:\tN\n"
    "Can get Tuning Step:\tY\n"
    "Can set RIT:\tN\n"
    "Can get RIT:\tY\n"
    "Can set XIT:\tN\n"
    "Can get XIT:\tY\n"
    "Can set Func:\tN\n"
    "Can get Func:\tN\n"
    "Can set Level:\tN\n"
    "Can get Level:\tN\n"
    "Can set Power Stat:\tN\n"
    "Can get Power Stat:\tY\n"
    "Can send Morse:\tN\n"
    "Can send Voice:\tN\n"
    "Can get Info:\tY\n";

// rigctld reads with fscanf, so every white-space byte separates.
constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ispunct in the C locale, without the locale.
constexpr bool is_punctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
         (c >= '{' && c <= '~');
}

// Optional sign and decimal digits, within the 32-bit range.
bool parse_int32(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > 2147483648LL) return false;
  }
  const std::int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

const CommandEntry* find_command(unsigned char code) {
  for (const CommandEntry& e : kCommands)
    if (e.code != 0 && e.code == code) return &e;
  return nullptr;
}

const CommandEntry* find_command(std::string_view name) {
  for (const CommandEntry& e : kCommands)
    if (e.name == name) return &e;
  return nullptr;
}

const ModeEntry* find_mode(std::string_view name) {
  for (const ModeEntry& e : kModes)
    if (e.name == name) return &e;
  return nullptr;
}

std::optional<int> find_vfo(std::string_view name, const RigState& state) {
  for (int i = 0; i < kVfoCount; ++i)
    if (kVfoNames[i] == name) return i;
  if (name == "Main") return 0;
  if (name == "Sub") return 1;
  if (name == "currVFO") return state.selected_vfo();
  return std::nullopt;
}

std::string frequency_range(const RigState& state) {
  const std::int64_t low = kLowestFrequencyHz;
  // A range of 0 to 0 would end the client's range list early.
  std::int64_t high = state.highest_frequency_hz(state.selected_vfo());
  if (high <= low) high = low + 1;
  return std::to_string(low) + ".000000 " + std::to_string(high) + ".000000";
}

// One pass over a line: a cursor, the state, the reply under way.
class LineRunner {
 public:
  LineRunner(std::string_view line, RigState& state, RigctlResult& result)
      : line_(line), state_(state), result_(result) {}

  void run() {
    for (bool first = true;; first = false) {
      skip_blanks();
      if (at_end() || peek() == '#') return;
      extended_ = false;
      separator_ = '\n';
      // A number after a complete command is one of its arguments too many.
      if (std::int64_t ignored = 0; !first && parse_hertz(word_ahead(), ignored)) {
        skip_word();
        continue;
      }
      if (peek() == '+') {
        extended_ = true;
        ++pos_;
      }
      if (!at_end() && is_punctuation(peek()) && peek() != '\\' && peek() != '_' &&
          peek() != '#' && peek() != '(' && peek() != ')') {
        extended_ = true;
        separator_ = peek();
        ++pos_;
      }
      skip_blanks();
      if (!run_command(first)) return;
    }
  }

 private:
  bool at_end() const { return pos_ >= line_.size(); }
  char peek() const { return line_[pos_]; }

  // A blank, or the separator of an extended form other than the line end:
  // ";F 7074000;f" is two commands.
  bool ends_word(char c) const { return is_blank(c) || (separator_ != '\n' && c == separator_); }

  void skip_blanks() {
    while (!at_end() && is_blank(peek())) ++pos_;
  }

  // The word at the cursor, which stays where it is.
  std::string_view word_ahead() const {
    std::size_t end = pos_;
    while (end < line_.size() && !ends_word(line_[end])) ++end;
    return line_.substr(pos_, end - pos_);
  }

  void skip_word() { pos_ += word_ahead().size(); }

  std::string_view token() {
    skip_blanks();
    const std::size_t start = pos_;
    while (!at_end() && !ends_word(peek())) ++pos_;
    return line_.substr(start, pos_ - start);
  }

  void status(int code) { result_.reply += rigctl_status_line(code); }

  // A value line: "Label: value" and the separator in the extended form, the
  // value and a line end otherwise.
  void value(std::string_view label, std::string_view text) {
    if (extended_) {
      result_.reply += label;
      result_.reply += ": ";
    }
    result_.reply += text;
    result_.reply += extended_ ? separator_ : '\n';
  }

  // The command at the cursor, `first` on its line. Returns false when the
  // rest of the line is not to be read.
  //
  // Every command gets exactly one reply, so that a client that reads one
  // reply per command never takes one for the next. An argument that does
  // not parse, or is missing, answers RPRT -1 and drops the rest of the
  // line: what follows cannot be told from further arguments. A word after
  // a complete command that is no command (a number, a VFO name, an unknown
  // letter) is an argument too many and is passed over without a reply, as
  // rigctld passes over it. An unknown command at the start of a line, or
  // one written by its long name, answers RPRT -4 and ends the line.
  bool run_command(bool first) {
    if (at_end()) {  // a prefix with no command after it
      if (first) status(kRigctlNotImplemented);
      return false;
    }
    if (peek() == 'q' || peek() == 'Q') {
      status(kRigctlOk);
      result_.close = true;
      return false;
    }
    const CommandEntry* entry = nullptr;
    if (peek() == '\\') {
      ++pos_;
      const std::size_t start = pos_;
      while (!at_end() && !ends_word(peek())) ++pos_;
      entry = find_command(line_.substr(start, pos_ - start));
      if (entry == nullptr) {
        status(kRigctlNotImplemented);
        return false;
      }
    } else {
      entry = find_command(static_cast<unsigned char>(peek()));
      // A one-letter command with arguments stands alone in its word:
      // "VFOA" is no set_vfo of "FOA".
      if (entry != nullptr && entry->arguments > 0 && pos_ + 1 < line_.size() &&
          !ends_word(line_[pos_ + 1])) {
        entry = nullptr;
      }
      if (entry == nullptr) {
        if (!first) {
          skip_word();
          return true;
        }
        status(kRigctlNotImplemented);
        return false;
      }
      ++pos_;
    }

    std::string_view args[kMaxArguments];
    int given = 0;
    for (; given < entry->arguments; ++given) {
      args[given] = token();
      if (args[given].empty()) break;
    }
    if (extended_ && entry->command != Command::kChkVfo) {
      result_.reply += entry->name;
      result_.reply += ':';
      for (int i = 0; i < given; ++i) {
        result_.reply += ' ';
        result_.reply += args[i];
      }
      result_.reply += separator_;
    }
    if (given < entry->arguments) {
      status(kRigctlInvalidParameter);
      return false;
    }
    return execute(entry->command, args) != kRigctlInvalidParameter;
  }

  // Runs a command whose arguments are all there; returns its status.
  int execute(Command command, const std::string_view* args) {
    const int vfo = state_.selected_vfo();
    switch (command) {
      case Command::kGetFreq:
        value("Frequency", std::to_string(state_.frequency_hz(vfo)));
        return read_done();
      case Command::kGetMode: {
        const RigMode mode = state_.mode(vfo);
        value("Mode", mode.name);
        value("Passband", std::to_string(mode.passband_hz));
        return read_done();
      }
      case Command::kGetVfo:
        value("VFO", kVfoNames[vfo]);
        return read_done();
      case Command::kGetPtt:
        value("PTT", state_.ptt() ? "1" : "0");
        return read_done();
      case Command::kGetSplitVfo:
        value("Split", state_.split() ? "1" : "0");
        value("TX VFO", kVfoNames[state_.tx_vfo()]);
        return read_done();
      case Command::kGetSplitFreq:
        value("TX Frequency", std::to_string(state_.frequency_hz(state_.tx_vfo())));
        return read_done();
      case Command::kGetSplitMode: {
        const RigMode mode = state_.mode(state_.tx_vfo());
        value("TX Mode", mode.name);
        value("TX Passband", std::to_string(mode.passband_hz));
        return read_done();
      }
      case Command::kGetInfo:
        value("Info", state_.info());
        return read_done();
      case Command::kGetRit:
        value("RIT", "0");
        return read_done();
      case Command::kGetXit:
        value("XIT", "0");
        return read_done();
      case Command::kGetTuningStep:
        value("Tuning Step", std::to_string(state_.tuning_step_hz()));
        return read_done();
      case Command::kGetDcd:
        return done(kRigctlNotAvailable);
      case Command::kGetPowerstat:
        value("Power Status", "1");
        return read_done();
      case Command::kGetLockMode:
        // rigctld closes this read with a status line in the plain form too,
        // and Hamlib 4.7 clients wait for it.
        value("Locked", "0");
        return done(kRigctlOk);
      case Command::kChkVfo:
        if (extended_) result_.reply += "ChkVFO: ";
        result_.reply += "0\n";
        return kRigctlOk;
      case Command::kDumpState:
        result_.reply += "1\n2\n0\n";
        result_.reply += frequency_range(state_);
        result_.reply += kRangeTail;
        result_.reply += frequency_range(state_);
        result_.reply += kTxRangeTail;
        result_.reply += kStateTail;
        return read_done();
      case Command::kDumpCaps:
        result_.reply += kCaps;
        return done(kRigctlOk);
      case Command::kSetFreq:
        return done(set_frequency(vfo, args[0]));
      case Command::kSetMode:
        return done(set_mode(vfo, args[0], args[1]));
      case Command::kSetVfo:
        return done(set_vfo(args[0]));
      case Command::kSetPtt:
        return done(set_ptt(args[0]));
      case Command::kSetSplitVfo:
        return done(set_split(args[0], args[1]));
      case Command::kSetSplitFreq:
        return done(set_frequency(state_.tx_vfo(), args[0]));
      case Command::kSetSplitMode:
        return done(set_mode(state_.tx_vfo(), args[0], args[1]));
      case Command::kSetRit:
      case Command::kSetXit:
      case Command::kSetTuningStep:
      case Command::kSetDcd:
        return done(refuse(args[0]));
    }
    return kRigctlOk;
  }

  // The status line that ends a set (or a read that always has one).
  int done(int code) {
    status(code);
    return code;
  }

  // A read that succeeded ends with a status line only in the extended form.
  int read_done() {
    if (extended_) status(kRigctlOk);
    return kRigctlOk;
  }

  int set_frequency(int vfo, std::string_view text) {
    std::int64_t hz = 0;
    if (!parse_hertz(text, hz)) return kRigctlInvalidParameter;
    if (state_.modal()) return kRigctlRejected;
    if (hz < kLowestFrequencyHz || hz > state_.highest_frequency_hz(vfo)) return kRigctlOutOfDomain;
    if (!state_.output_fits(vfo, hz)) return kRigctlOutOfDomain;
    if (hz != state_.frequency_hz(vfo)) {
      state_.set_frequency_hz(vfo, hz);
      result_.changed = true;
    }
    return kRigctlOk;
  }

  int set_mode(int vfo, std::string_view name, std::string_view passband) {
    const ModeEntry* mode = find_mode(name);
    std::int32_t width = 0;
    if (mode == nullptr || !parse_int32(passband, width) || width < -1) {
      return kRigctlInvalidParameter;
    }
    if (state_.modal()) return kRigctlRejected;
    const RigMode old = state_.mode(vfo);
    RigMode next{std::string(mode->name), width};
    if (width == -1) next.passband_hz = old.passband_hz;
    if (width == 0) next.passband_hz = mode->normal_passband_hz;
    if (next != old) {
      state_.set_mode(vfo, next);
      result_.changed = true;
    }
    return kRigctlOk;
  }

  int set_vfo(std::string_view name) {
    const std::optional<int> vfo = find_vfo(name, state_);
    if (!vfo) return kRigctlInvalidParameter;
    if (state_.modal() || state_.external_selection()) return kRigctlRejected;
    if (*vfo != state_.selected_vfo()) {
      state_.select_vfo(*vfo);
      result_.changed = true;
    }
    return kRigctlOk;
  }

  // 0 receives; 1, 2 and 3 (Hamlib's mic and data variants) transmit on
  // the transmit VFO, which needs split on: without it there is no
  // transmitter to key.
  int set_ptt(std::string_view text) {
    std::int32_t ptt = 0;
    if (!parse_int32(text, ptt) || ptt < 0 || ptt > 3) return kRigctlInvalidParameter;
    const bool on = ptt != 0;
    // Unkeying is never refused: a modal screen must not hold the
    // transmitter on the air.
    if (state_.modal() && (on || !state_.ptt())) return kRigctlRejected;
    if (on && !state_.split()) return kRigctlNotAvailable;
    if (on != state_.ptt()) {
      state_.set_ptt(on);
      result_.changed = true;
    }
    return kRigctlOk;
  }

  int set_split(std::string_view split_text, std::string_view vfo_name) {
    std::int32_t split = 0;
    const std::optional<int> vfo = find_vfo(vfo_name, state_);
    if (!parse_int32(split_text, split) || split < 0 || split > 1 || !vfo) {
      return kRigctlInvalidParameter;
    }
    if (state_.modal()) return kRigctlRejected;
    const bool on = split == 1;
    if (on != state_.split() || *vfo != state_.tx_vfo()) {
      state_.set_split(on, *vfo);
      result_.changed = true;
    }
    return kRigctlOk;
  }

  // A set of what the VFO does not have (RIT, XIT, a tuning step of its
  // own, a squelch line): its argument must still be a number.
  int refuse(std::string_view text) {
    std::int32_t ignored = 0;
    if (!parse_int32(text, ignored)) return kRigctlInvalidParameter;
    return kRigctlNotAvailable;
  }

  std::string_view line_;
  RigState& state_;
  RigctlResult& result_;
  std::size_t pos_ = 0;
  bool extended_ = false;
  char separator_ = '\n';
};

}  // namespace

std::string rigctl_status_line(int code) { return "RPRT " + std::to_string(code) + "\n"; }

RigctlResult rigctl_execute(std::string_view line, RigState& state) {
  RigctlResult result;
  LineRunner(line, state, result).run();
  return result;
}

bool parse_hertz(std::string_view text, std::int64_t& hz) {
  hz = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The significant digits (leading zeros dropped) and how many of all the
  // digits stand after the point: the value is digits * 10^(exponent - after).
  std::string digits;
  std::int64_t after_point = 0;
  bool any_digit = false;
  for (; i < n && is_digit(text[i]); ++i) {
    any_digit = true;
    if (!digits.empty() || text[i] != '0') digits += text[i];
  }
  if (i < n && text[i] == '.') {
    for (++i; i < n && is_digit(text[i]); ++i) {
      any_digit = true;
      ++after_point;
      if (!digits.empty() || text[i] != '0') digits += text[i];
    }
  }
  if (!any_digit) return false;

  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    if (i == n || !is_digit(text[i])) return false;
    for (; i < n && is_digit(text[i]); ++i) {
      // Held far beyond any length a line can have, so nothing overflows.
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != n) return false;
  if (digits.empty()) return true;

  // Whole digits: those before the decimal point once the exponent applies.
  const std::int64_t shift = exponent - after_point;
  const std::int64_t whole = static_cast<std::int64_t>(digits.size()) + shift;
  constexpr std::uint64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::uint64_t magnitude = 0;
  bool saturated = whole > 19;
  for (std::int64_t k = 0; !saturated && k < whole; ++k) {
    const unsigned digit =
        k < static_cast<std::int64_t>(digits.size()) ? static_cast<unsigned>(digits[k] - '0') : 0U;
    if (magnitude > (kMax - digit) / 10) {
      saturated = true;
    } else {
      magnitude = magnitude * 10 + digit;
    }
  }
  if (saturated) {
    magnitude = kMax;
  } else if (whole < static_cast<std::int64_t>(digits.size())) {
    // The fraction: digits[whole..] after (-whole) zeros when whole < 0.
    bool up = false;
    if (whole >= 0) {
      const char first = digits[whole];
      bool rest_nonzero = false;
      for (std::size_t k = whole + 1; k < digits.size(); ++k) rest_nonzero |= digits[k] != '0';
      up = first > '5' || (first == '5' && (rest_nonzero || (magnitude & 1U) != 0));
    }
    if (up && magnitude < kMax) ++magnitude;
  }
  hz = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

}  // namespace ddsvfo
