// SPDX-License-Identifier: GPL-3.0-or-later
// How the bytes a terminal sends become PC key codes: the key decoder of
// the terminal console, kept apart from the terminal so that it can be
// tested (and fuzzed) without one.
#ifndef DDSVFO_TERM_KEY_DECODER_H_
#define DDSVFO_TERM_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/scan_codes.h"

namespace ddsvfo {

// One key in PC form: `code` alone, or, when `extended`, 0 then `code` as
// the scan code (console/scan_codes.h; scan_code::kUnmapped for a key with
// no PC counterpart). `shift` is the Shift state that goes with it.
struct PcKey {
  bool extended = false;
  std::uint8_t code = 0;
  bool shift = false;
  bool operator==(const PcKey&) const = default;
};

// A terminfo key capability and the PC key it stands for ("kcuu1" Up,
// "kLFT" Shift+Left, "kf1" F1, ...). Capabilities of keys without a PC
// counterpart are not listed: the decoder gives them the unmapped code anyway.
struct KeyCapability {
  const char* name;
  PcKey key;
};
std::span<const KeyCapability> key_capabilities();

// Turns the bytes a terminal sends into PC keys. Every escape sequence is
// taken whole: CSI (ESC [) and SS3 (ESC O) sequences with any parameters
// and intermediates, the strings OSC, DCS, APC, PM and SOS (ESC ] P _ ^ X)
// up to BEL or ST (ESC \), X10 mouse reports (ESC [ M and three raw bytes).
// A sequence that is a key gives that key (one PcKey); terminal replies,
// mouse reports, focus reports, bracketed-paste markers and strings give
// nothing. No byte of a sequence ever becomes a key of its own. CAN or SUB
// abandon a sequence; ESC abandons it and starts the next.
//
// Whether an Esc stood alone, or a sequence was cut short, only time tells:
// the caller calls pause() when no byte has come for the escape delay while
// pending() holds.
class KeyDecoder {
 public:
  // A key sequence from the terminal's description. At the end of a sequence
  // the sequences added here are looked up first, then the rules of the
  // xterm family (VT220 tilde keys, modifier parameters, rxvt's and the
  // Linux console's forms). REQUIRES: `sequence` starts with ESC.
  void add_sequence(std::string_view sequence, PcKey key);

  // One byte from the terminal; the keys it completes go to `keys`.
  void feed(std::uint8_t byte, std::vector<PcKey>& keys);
  // True while a sequence has begun and not ended.
  bool pending() const { return state_ != State::kGround; }
  // No byte came for the escape delay: ends what is pending. A lone Esc is
  // the Esc key (27); ESC and one introducer alone ("ESC [", "ESC O") an Alt
  // key; a key sequence cut short one unmapped key; a cut-short string,
  // reply or mouse report nothing.
  void pause(std::vector<PcKey>& keys);
  // Forgets a sequence in progress (the typed-ahead input was dropped).
  void reset();

 private:
  enum class State {
    kGround,
    kEscape,        // after ESC
    kCsi,           // after ESC [
    kLinuxFunction, // after ESC [ [
    kSs3,           // after ESC O
    kMouse,         // after ESC [ M: three raw bytes follow
    kString,        // after ESC ] / P / _ / ^ / X
    kStringEscape,  // ESC inside a string: ST if '\' follows
  };

  void start_escape();
  void end(std::vector<PcKey>& keys, bool is_key, PcKey key);
  void end_nothing();
  // The key of the sequence in sequence_, if the terminal's description
  // lists it.
  bool look_up(PcKey* key) const;
  void finish_csi(std::vector<PcKey>& keys);
  void finish_ss3(std::vector<PcKey>& keys);
  // One byte more of the sequence, if it has room (else too_long_).
  void append(std::uint8_t byte);
  // Inside CSI and SS3 sequences: what ends one early (ESC begins the next,
  // CAN and SUB abandon it, a byte no sequence holds is taken on its own).
  // True when `byte` did.
  bool interrupted(std::uint8_t byte, std::vector<PcKey>& keys);
  // What feed does with `byte` in each state but the ground.
  void after_escape(std::uint8_t byte, std::vector<PcKey>& keys);
  void in_csi(std::uint8_t byte, std::vector<PcKey>& keys);
  void in_linux_function(std::uint8_t byte, std::vector<PcKey>& keys);
  void in_ss3(std::uint8_t byte, std::vector<PcKey>& keys);
  void in_string(std::uint8_t byte);

  // The terminal's sequences and their keys, sorted by sequence.
  std::vector<std::pair<std::string, PcKey>> known_;
  State state_ = State::kGround;
  // The sequence from its ESC on, for the look-up; strings and mouse
  // reports are not kept. Bounded: a longer sequence is no key.
  std::string sequence_;
  bool too_long_ = false;
  // ESC ESC: the first is the Alt prefix of what the second begins.
  bool alt_ = false;
  std::size_t counted_ = 0;  // mouse report bytes, or string bytes so far
};

}  // namespace ddsvfo

#endif  // DDSVFO_TERM_KEY_DECODER_H_
