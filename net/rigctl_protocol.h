// SPDX-License-Identifier: GPL-3.0-or-later
// The text protocol of Hamlib's rigctld as its 4.5 clients (rigctl -m 2,
// WSJT-X, fldigi, Gpredict, CQRLOG) speak it, over a RigState: one command
// line in, the reply bytes out, with no socket in sight.
//
// A line holds one or more commands, read as rigctld reads them: blanks
// between commands are skipped, a command without arguments may be followed
// at once by the next one ("fmv"), a command's arguments are the
// blank-separated tokens after it ("F 7074000 f"). A command is one byte
// ('f', or 0x88 for get_powerstat) or a backslash and its long name up to the
// next blank ("\get_freq"). A '+' before a command asks for the extended
// reply (a "name: args" header, "Label: value" lines, a closing RPRT); any
// other punctuation but \ _ # ( ) does the same with itself as the separator
// between lines (";f" -> "get_freq:;Frequency: 7074000;RPRT 0\n"). The prefix
// applies to the one command it stands before. '#' where a command would
// begin makes the rest of the line a comment.
//
// Every command gets one reply, whatever is wrong with it, so that a client
// that reads one reply per command stays in step: an argument that does not
// parse or is missing answers RPRT -1 and drops the rest of the line (what
// follows cannot be told from further arguments); a word after a complete
// command that is no command (a number, a VFO name, an unknown letter) is an
// argument too many, passed over without a reply as rigctld passes it over.
//
// Departures from rigctld, chosen so that no client ever waits on silence
// or on a half-read argument: an unknown command at the start of a line, or
// one written by its long name, answers RPRT -4 and ends its line (its
// arguments cannot be told from further commands); a missing argument
// answers RPRT -1 at once instead of waiting for the next line; arguments
// must be whole tokens ("F 7074000x" is RPRT -1); the separator of an
// extended form ends an argument as a blank does, so that ";F 7074000;f" is
// two commands (rigctld takes "7074000;f" for the frequency); the extended
// prefix never outlives its command.
#ifndef DDSVFO_NET_RIGCTL_PROTOCOL_H_
#define DDSVFO_NET_RIGCTL_PROTOCOL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "net/rig_state.h"

namespace ddsvfo {

// The RPRT codes of the replies, Hamlib's negated error numbers, with the
// text rigctl prints for each.
enum RigctlStatus : int {
  kRigctlOk = 0,
  kRigctlInvalidParameter = -1,  // "Invalid parameter"
  kRigctlNotImplemented = -4,    // "Feature not implemented"
  kRigctlProtocolError = -8,     // "Protocol error"
  kRigctlRejected = -9,          // "Command rejected by the rig"
  kRigctlNotAvailable = -11,     // "Feature not available"
  kRigctlOutOfDomain = -17,      // "Argument out of domain of func"
};

// "RPRT <code>\n".
std::string rigctl_status_line(int code);

struct RigctlResult {
  std::string reply;     // the bytes for the client; empty for a blank or comment line
  bool changed = false;  // an accepted set changed the state: an event
  bool close = false;    // q or Q: send the reply, then close the connection
};

// Runs the commands of one line (without its line end) against `state`, in
// order, each set calling into `state` before the next command is read.
// Supported, by short and long name:
//   F set_freq HZ         the selected VFO's displayed frequency; HZ is a
//                         decimal real rounded to whole Hz, ties to even;
//                         RPRT -17 outside the range the clamp keeps or
//                         for an output the DDS cannot make, -1 when
//                         unparsable
//   f get_freq            that frequency in whole Hz
//   M set_mode MODE PB    a Hamlib mode name; PB in Hz, 0 the mode's normal
//                         passband, -1 keeps the current one
//   m get_mode            mode and passband, two lines
//   V set_vfo NAME        VFOA..VFOD, Main (A), Sub (B), currVFO; RPRT -9 while
//                         the select pins choose the VFO
//   v get_vfo             VFOA..VFOD
//   S set_split_vfo N NAME  split on (1) or off (0), NAME the transmit VFO
//                         as V names it; s get_split_vfo reads both
//   I set_split_freq HZ, i get_split_freq  the transmit VFO's frequency, as F
//   X set_split_mode MODE PB, x get_split_mode  the transmit VFO's mode, as M
//   T set_ptt N, t get_ptt  0 receives; 1 to 3 transmit on the transmit VFO,
//                         RPRT -11 while split is off (nothing to key)
//   _ get_info            the program's name and version
//   n get_ts              the size of the last tuning step
//   j get_rit, z get_xit  0; J set_rit, Z set_xit, N set_ts, \get_dcd (0x8b),
//                         \set_dcd: RPRT -11
//   \get_powerstat (0x88) 1;  \chk_vfo (0xf0) 0;  \get_lock_mode (0xa3) 0
//   \dump_state (0x8f)    the capability block netrigctl reads at connect
//   \dump_caps (1)        capability lines, then RPRT 0
//   q, Q                  RPRT 0, then close
// While state.modal(), every set answers RPRT -9 but T 0 while keyed (a
// modal screen never holds the transmitter on the air), and the reads
// answer as usual.
RigctlResult rigctl_execute(std::string_view line, RigState& state);

// A decimal real ("14074000.5", "-1e3", "7074000.000000") to whole Hz, rounded
// exactly from its digits to nearest, ties to even; magnitudes beyond the
// 64-bit range are held at its ends. False (and 0) for anything else: no
// blanks, no hexadecimal, no inf or nan.
[[nodiscard]] bool parse_hertz(std::string_view text, std::int64_t& hz);

}  // namespace ddsvfo

#endif  // DDSVFO_NET_RIGCTL_PROTOCOL_H_
