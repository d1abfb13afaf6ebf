// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rigctl_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "net/memory_rig.h"

namespace ddsvfo {
namespace {

using namespace std::string_view_literals;

// A request line and the exact bytes it must produce. Both views point at string literals in the
// tables, so rows own nothing and can be copied freely.
struct Exchange {
  std::string_view line;
  std::string_view reply;
};

// Each line on a fresh rig: VFO A at 7074000 Hz, USB 2400, range to 60 MHz.
void expect_replies_on_fresh_rig(const Exchange* begin, const Exchange* end) {
  // The caller passes the two ends of its array, so tables of different lengths share this loop.
  // The rig is built inside it, so a row that sets something, such as ";F 7000000;f", cannot
  // change what the next row reads.
  for (const Exchange* e = begin; e != end; ++e) {
    SCOPED_TRACE(std::string(e->line));
    MemoryRig rig;
    EXPECT_EQ(rigctl_execute(e->line, rig).reply, e->reply);
  }
}

// The commands rigctl 4.5.4 sends at connect and for the acceptance lines,
// with the bytes it needs back.
TEST(RigctlProtocol, AnswersTheMinimalSetByteForByte) {
  // The frequencies with six decimals exercise the real-number parser on values that are already
  // whole. "T 1" gets -11 because a fresh rig has split off, and "M USB -1" and "M USB 0" both
  // succeed as USB at 2400 Hz is already set.
  const Exchange kCases[] = {
      {"\\chk_vfo", "0\n"},
      {"v", "VFOA\n"},
      {"f", "7074000\n"},
      {"s", "0\nVFOA\n"},
      {"m", "USB\n2400\n"},
      {"\\get_powerstat", "1\n"},
      {"F 7074000.000000", "RPRT 0\n"},
      {"F 10136000.000000", "RPRT 0\n"},
      {"F   7074000", "RPRT 0\n"},
      {"V VFOB", "RPRT 0\n"},
      {"V VFOA", "RPRT 0\n"},
      {"t", "0\n"},
      {"T 0", "RPRT 0\n"},
      {"T 1", "RPRT -11\n"},
      {"\\get_lock_mode", "0\nRPRT 0\n"},
      {"M USB 2400", "RPRT 0\n"},
      {"M USB -1", "RPRT 0\n"},
      {"M USB 0", "RPRT 0\n"},
      {"F 99000000.000000", "RPRT -17\n"},
      {"F abc", "RPRT -1\n"},
      {"V VFOE", "RPRT -1\n"},
      {"q", "RPRT 0\n"},
      {"Q", "RPRT 0\n"},
  };
  for (const Exchange& e : kCases) {
    SCOPED_TRACE(std::string(e.line));
    MemoryRig rig;
    const RigctlResult result = rigctl_execute(e.line, rig);
    EXPECT_EQ(result.reply, e.reply);
    // The comparison is by content, so the close flag must be true for exactly the two quit rows
    // and false for the others, refused commands included.
    EXPECT_EQ(result.close, e.line == "q" || e.line == "Q");
  }
}

TEST(RigctlProtocol, LongNamesAndByteCodesAreTheSameCommands) {
  // A hexadecimal escape in a C++ literal swallows every hex digit after it. A byte code therefore
  // needs the closing quote or a non-hex character such as a blank right behind it, or the literal
  // would name another byte.
  const Exchange kCases[] = {
      {"\\get_freq", "7074000\n"},
      {"\\set_freq 7074000", "RPRT 0\n"},
      {"\\get_vfo", "VFOA\n"},
      {"\\set_vfo VFOB", "RPRT 0\n"},
      {"\\get_mode", "USB\n2400\n"},
      {"\\set_mode LSB 1800", "RPRT 0\n"},
      {"\\get_ptt", "0\n"},
      {"\\set_ptt 1", "RPRT -11\n"},
      {"\\get_split_vfo", "0\nVFOA\n"},
      {"\x88", "1\n"},
      {"\xf0", "0\n"},
      {"\xa3", "0\nRPRT 0\n"},
  };
  for (const Exchange& e : kCases) {
    SCOPED_TRACE(std::string(e.line));
    MemoryRig rig;
    EXPECT_EQ(rigctl_execute(e.line, rig).reply, e.reply);
  }
}

// The bytes the real rigctld 4.5.4 sends for the extended forms, with our
// state in place of the dummy rig's.
TEST(RigctlProtocol, ExtendedFormsMatchRigctld) {
  // The header echoes the arguments as they were typed, with runs of blanks reduced to one: "+F
  // 14074000.000000" keeps its decimals although the rig stores whole Hz. A refused set still
  // prints its header before the status. Three cases have no "name:" header: chk_vfo answers with
  // its own label and no RPRT, q gives the status alone, and an unknown or absent command gives
  // only RPRT -4.
  const Exchange kCases[] = {
      {"+f", "get_freq:\nFrequency: 7074000\nRPRT 0\n"},
      {";f", "get_freq:;Frequency: 7074000;RPRT 0\n"},
      {"|f", "get_freq:|Frequency: 7074000|RPRT 0\n"},
      {",f", "get_freq:,Frequency: 7074000,RPRT 0\n"},
      {"+F 7074000", "set_freq: 7074000\nRPRT 0\n"},
      {";F 7074000", "set_freq: 7074000;RPRT 0\n"},
      // The separator also ends an argument, and may stand before the next
      // command (rigctld reads the argument as "7000000;f" and the f is lost).
      {";F 7000000;f", "set_freq: 7000000;RPRT 0\nget_freq:;Frequency: 7000000;RPRT 0\n"},
      {"|F 7000000|V VFOB", "set_freq: 7000000|RPRT 0\nset_vfo: VFOB|RPRT 0\n"},
      {";F 7000000 f", "set_freq: 7000000;RPRT 0\n7000000\n"},
      {"+F   14074000.000000", "set_freq: 14074000.000000\nRPRT 0\n"},
      {"+m", "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {";m", "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n"},
      {"|m", "get_mode:|Mode: USB|Passband: 2400|RPRT 0\n"},
      {"+M USB 2400", "set_mode: USB 2400\nRPRT 0\n"},
      {"+v", "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
      {"+V VFOA", "set_vfo: VFOA\nRPRT 0\n"},
      {"+s", "get_split_vfo:\nSplit: 0\nTX VFO: VFOA\nRPRT 0\n"},
      {";s", "get_split_vfo:;Split: 0;TX VFO: VFOA;RPRT 0\n"},
      {"+t", "get_ptt:\nPTT: 0\nRPRT 0\n"},
      {"+T 1", "set_ptt: 1\nRPRT -11\n"},
      {"+\\chk_vfo", "ChkVFO: 0\n"},
      {"+\\get_powerstat", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
      {";\\get_powerstat", "get_powerstat:;Power Status: 1;RPRT 0\n"},
      {"+\\get_lock_mode", "get_lock_mode:\nLocked: 0\nRPRT 0\n"},
      {"+\\set_freq 7074000", "set_freq: 7074000\nRPRT 0\n"},
      {"+\\set_vfo VFOB", "set_vfo: VFOB\nRPRT 0\n"},
      {"+\\set_mode PKTUSB 0", "set_mode: PKTUSB 0\nRPRT 0\n"},
      {"+\\set_ptt 0", "set_ptt: 0\nRPRT 0\n"},
      {"+F 99000000", "set_freq: 99000000\nRPRT -17\n"},
      {"+M USB", "set_mode: USB\nRPRT -1\n"},
      {"+q", "RPRT 0\n"},
      {"+\\stream_caps", "RPRT -4\n"},
      {"+", "RPRT -4\n"},
  };
  expect_replies_on_fresh_rig(std::begin(kCases), std::end(kCases));
}

TEST(RigctlProtocol, SeveralCommandsOnALineRunInOrder) {
  // Rows with sets show that each command sees the result of the one before. In "V VFOB f F
  // 3500000 f V VFOA f" the replies read B at its initial 7074000, then B at 3500000, then A still
  // at 7074000, so the set reached B alone. Tab and carriage return count as blanks, which lets a
  // line that still carries its "\r" work.
  const Exchange kCases[] = {
      {"fmv", "7074000\nUSB\n2400\nVFOA\n"},
      {"f m v", "7074000\nUSB\n2400\nVFOA\n"},
      // Only the first command of a prefixed run is extended, as in rigctld.
      {"+fmv", "get_freq:\nFrequency: 7074000\nRPRT 0\nUSB\n2400\nVFOA\n"},
      {"+f +m", "get_freq:\nFrequency: 7074000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {"+f +m +v",
       "get_freq:\nFrequency: 7074000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
       "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
      {"+\\chk_vfo +\\get_powerstat", "ChkVFO: 0\nget_powerstat:\nPower Status: 1\nRPRT 0\n"},
      {"F 10136000 f", "RPRT 0\n10136000\n"},
      {"V VFOB f F 3500000 f V VFOA f", "RPRT 0\n7074000\nRPRT 0\n3500000\nRPRT 0\n7074000\n"},
      {"T 0 q f", "RPRT 0\nRPRT 0\n"},  // nothing after q runs
      {"f\tm\r", "7074000\nUSB\n2400\n"},
      // An unknown command ends its line: its arguments are unknown too.
      {"\\foo f", "RPRT -4\n"},
      {"f \\set_func RIT 0", "7074000\nRPRT -4\n"},
      {"9 f", "RPRT -4\n"},
      {"\x87 1", "RPRT -4\n"},
      {"\\set_vfo_opt 1", "RPRT -4\n"},
      // A missing argument answers at once instead of waiting for a line.
      {"F", "RPRT -1\n"},
      {"f M USB", "7074000\nRPRT -1\n"},
      // Blank and comment lines have no reply.
      {"", ""},
      {" \t\r", ""},
      {"# f", ""},
      {"f # m", "7074000\n"},
  };
  expect_replies_on_fresh_rig(std::begin(kCases), std::end(kCases));
}

// Every command, by each of its names, in the plain and the extended form:
// whatever is wrong with its arguments, it gets one reply and no more, so
// that a client reading one reply per command stays in step. An argument
// that does not parse, or is missing, answers RPRT -1 and the rest of the
// line is dropped; an argument too many is passed over and the next command
// runs.
TEST(RigctlProtocol, EveryCommandAnswersOnceWhateverItsArguments) {
  // One row of the table below. A command with several arguments gets a row for each argument that
  // can be refused, because `bad` spoils one argument at a time.
  struct Forms {
    std::string_view name;       // "F", "\\set_freq", "\x88"
    std::string_view long_name;  // the extended form's header
    std::string_view args;       // arguments it accepts
    std::string_view bad;        // arguments one of which is refused; "" for none
    std::string_view extra;      // one argument too many
    std::string_view reply;      // to `args` on a fresh rig
    std::string_view body;       // the extended form's lines after the header
  };
  // An empty `reply` marks the two dumps, whose expected text is taken from a run instead. Some
  // `extra` words are a bare "1", which at the start of a line is the short name of dump_caps.
  // After a complete command it must be passed over as a surplus argument, so "T 0 1
  // \get_powerstat" answers "RPRT 0" and then the power status, with no dump in between.
  const Forms kCommands[] = {
      {"F", "set_freq", "7000000", "VFOB 7000000", "7000000", "RPRT 0\n", "RPRT 0\n"},
      {"f", "get_freq", "", "", "VFOA", "7074000\n", "Frequency: 7074000\nRPRT 0\n"},
      {"M", "set_mode", "LSB 1800", "XYZ 0", "9", "RPRT 0\n", "RPRT 0\n"},
      {"M", "set_mode", "LSB 1800", "LSB x", "LSB", "RPRT 0\n", "RPRT 0\n"},
      {"m", "get_mode", "", "", "VFOA", "USB\n2400\n", "Mode: USB\nPassband: 2400\nRPRT 0\n"},
      {"V", "set_vfo", "VFOB", "VFOX", "VFOA", "RPRT 0\n", "RPRT 0\n"},
      {"v", "get_vfo", "", "", "5", "VFOA\n", "VFO: VFOA\nRPRT 0\n"},
      {"T", "set_ptt", "0", "x", "1", "RPRT 0\n", "RPRT 0\n"},
      {"t", "get_ptt", "", "", "VFOA", "0\n", "PTT: 0\nRPRT 0\n"},
      {"s", "get_split_vfo", "", "", "VFOA", "0\nVFOA\n", "Split: 0\nTX VFO: VFOA\nRPRT 0\n"},
      {"\x88", "get_powerstat", "", "", "1", "1\n", "Power Status: 1\nRPRT 0\n"},
      {"\xa3", "get_lock_mode", "", "", "5", "0\nRPRT 0\n", "Locked: 0\nRPRT 0\n"},
      {"\xf0", "chk_vfo", "", "", "VFOA", "0\n", ""},
      {"\x8f", "dump_state", "", "", "VFOA", "", ""},
      {"1", "dump_caps", "", "", "VFOA", "", ""},
      {"S", "set_split_vfo", "1 VFOB", "2 VFOB", "VFOA", "RPRT 0\n", "RPRT 0\n"},
      {"S", "set_split_vfo", "1 VFOB", "1 VFOX", "1", "RPRT 0\n", "RPRT 0\n"},
      {"I", "set_split_freq", "7000000", "VFOB", "7000000", "RPRT 0\n", "RPRT 0\n"},
      {"i", "get_split_freq", "", "", "VFOA", "7074000\n", "TX Frequency: 7074000\nRPRT 0\n"},
      {"X", "set_split_mode", "LSB 1800", "XYZ 0", "9", "RPRT 0\n", "RPRT 0\n"},
      {"x", "get_split_mode", "", "", "VFOA", "USB\n2400\n", "TX Mode: USB\nTX Passband: 2400\nRPRT 0\n"},
      {"_", "get_info", "", "", "y", "ddsvfo test\n", "Info: ddsvfo test\nRPRT 0\n"},
      {"J", "set_rit", "10", "x", "5", "RPRT -11\n", "RPRT -11\n"},
      {"j", "get_rit", "", "", "VFOA", "0\n", "RIT: 0\nRPRT 0\n"},
      {"Z", "set_xit", "-10", "1.5", "5", "RPRT -11\n", "RPRT -11\n"},
      {"z", "get_xit", "", "", "VFOA", "0\n", "XIT: 0\nRPRT 0\n"},
      {"N", "set_ts", "100", "x", "5", "RPRT -11\n", "RPRT -11\n"},
      {"n", "get_ts", "", "", "VFOA", "1\n", "Tuning Step: 1\nRPRT 0\n"},
      {"\x8b", "get_dcd", "", "", "VFOA", "RPRT -11\n", "RPRT -11\n"},
      {"\\set_dcd", "set_dcd", "1", "x", "5", "RPRT -11\n", "RPRT -11\n"},
  };
  // What follows each line: a read that changes nothing, so that a reply
  // to it shows the line was read on.
  constexpr std::string_view kNext = " \\get_powerstat";
  constexpr std::string_view kNextReply = "1\n";

  // Every call gets its own rig, so the plain, extended and malformed variants of a command all
  // start from the same state. Without this, the "S 1 VFOB" of one check would leave split on for
  // the next.
  const auto reply_to = [](const std::string& line) {
    MemoryRig rig;
    return rigctl_execute(line, rig).reply;
  };
  // Adds the separating blank only when there is something to append, so a command with no
  // arguments stays a bare "F", which is the form the missing-argument check needs. The
  // parenthesised += returns the string itself, so both pieces land in `line`.
  const auto with = [](std::string_view name, std::string_view args) {
    std::string line(name);
    if (!args.empty()) (line += ' ') += args;
    return line;
  };
  for (const Forms& c : kCommands) {
    // The loop below holds a view of this string, so it has to be a named variable that outlives
    // the loop and not a temporary.
    const std::string long_form = "\\" + std::string(c.long_name);
    for (const std::string_view name : {c.name, std::string_view(long_form)}) {
      SCOPED_TRACE(std::string(name));
      const std::string line = with(name, c.args);
      // The dumps' own contents are held by their own tests.
      const std::string reply = c.reply.empty() ? reply_to(line) : std::string(c.reply);
      // Builds the echo line: "set_freq: 7000000\n" with arguments, "get_freq:\n" without, where
      // no blank may follow the colon.
      std::string header = std::string(c.long_name) + ":" + (c.args.empty() ? "" : " ");
      header += c.args;
      header += '\n';
      if (c.long_name == "chk_vfo") header = "ChkVFO: ";
      std::string extended = header + std::string(c.body);
      if (c.long_name == "chk_vfo") extended = "ChkVFO: 0\n";
      // The plain dump_state reply has no status line, so the extended form adds one. dump_caps
      // ends with its status in both forms, so its expected text gains only the header.
      if (c.long_name == "dump_state") extended = "dump_state:\n" + reply + "RPRT 0\n";
      if (c.long_name == "dump_caps") extended = "dump_caps:\n" + reply;

      // For the dumps the expected reply came from the same line on another fresh rig, so this
      // check asks only that two runs agree. For the other commands it compares with the table.
      EXPECT_EQ(reply_to(line), reply);
      EXPECT_EQ(reply_to("+" + line), extended);

      // An argument too many: passed over, the next command answers.
      const std::string extra = with(line, c.extra);
      // The surplus word must produce no bytes of its own: the replies of the command and of the
      // trailing read have to meet with nothing between them.
      EXPECT_EQ(reply_to(extra + std::string(kNext)), reply + std::string(kNextReply)) << extra;
      // The surplus word must also stay out of the echoed header, which lists just the arguments
      // the command takes.
      EXPECT_EQ(reply_to("+" + extra), extended) << extra;

      // Commands without arguments have nothing that could be malformed or missing, so the
      // remaining checks do not apply to them.
      if (c.args.empty()) continue;
      // An argument that does not parse: one RPRT -1, the rest dropped.
      const std::string bad = with(name, c.bad) + std::string(kNext);
      EXPECT_EQ(reply_to(bad), "RPRT -1\n") << bad;
      // Arguments in the table are separated by single blanks, so one more than the number of
      // blanks is the count the command takes: "LSB 1800" has one blank and gives 2.
      const std::size_t arity = std::count(c.args.begin(), c.args.end(), ' ') + 1;
      std::string taken;  // the arguments the extended header echoes
      std::size_t words = 0;
      // Copies the first `arity` words of `bad`, which is as far as the command reads. For F,
      // "VFOB 7000000" has arity 1, so the first blank ends the loop and `taken` is "VFOB". For M,
      // "LSB x" has arity 2: the blank raises `words` to 1 and is copied, and `taken` becomes "LSB
      // x".
      for (std::size_t i = 0; i < c.bad.size() && words < arity; ++i) {
        if (c.bad[i] == ' ' && ++words == arity) break;
        taken += c.bad[i];
      }
      // All of the command's arguments are echoed even when the first is the wrong one: "+M XYZ 0"
      // prints "set_mode: XYZ 0" before its RPRT -1. The header therefore depends on how many
      // words were read, not on which of them parsed.
      EXPECT_EQ(reply_to("+" + bad), std::string(c.long_name) + ": " + taken + "\nRPRT -1\n")
          << bad;

      // The last argument missing: RPRT -1 at once, and the next line's
      // first word is never waited for.
      const std::string_view given = c.args.substr(0, c.args.rfind(' ') == std::string_view::npos
                                                          ? 0
                                                          : c.args.rfind(' '));
      // `given` is the accepted arguments without the last: "LSB 1800" is cut at its blank to
      // "LSB", and "7000000", having no blank, becomes empty, which leaves the bare command name.
      const std::string missing = with(name, given);
      EXPECT_EQ(reply_to(missing), "RPRT -1\n") << missing;
      // Here the next command's word stands where the argument should be. It must not run as a
      // command, so the reply is still one RPRT -1 with no power status after it.
      EXPECT_EQ(reply_to(missing + std::string(kNext)), "RPRT -1\n") << missing;
      // With too few arguments the header shows those that were there: "set_mode: LSB" for M, and
      // "set_freq:" without a trailing blank for F.
      EXPECT_EQ(reply_to("+" + missing),
                std::string(c.long_name) + ":" + (given.empty() ? "" : " ") + std::string(given) +
                    "\nRPRT -1\n")
          << missing;
    }
  }
  // q ends the line and the connection whatever follows.
  for (const std::string_view line : {"q VFOA f"sv, "Q 1"sv, "+q f"sv}) {
    // The reply has to be the status alone: the "f" that ends two of these lines must not add a
    // frequency, and the '+' must not add a header.
    MemoryRig rig;
    const RigctlResult result = rigctl_execute(line, rig);
    EXPECT_EQ(result.reply, "RPRT 0\n") << line;
    EXPECT_TRUE(result.close) << line;
  }
}

// Split and CAT PTT, one rig through a session: the selected VFO receives,
// the split's VFO transmits; I and i are the transmit VFO's frequency with
// F's range check; PTT keys only with split on, and split off unkeys.
TEST(RigctlProtocol, SplitSetsTheTransmitVfoAndPttKeysItOnlyWithSplitOn) {
  MemoryRig rig;
  // VFO B gets a frequency and an upper limit that differ from A's, so a command that used the
  // selected VFO in place of the transmit VFO would give a visibly different answer.
  rig.frequency[1] = 10136000;
  rig.highest[1] = 29999999;
  // The steps share one rig and their order matters, as each relies on the state left by those
  // before. "S 0 VFOB" comes while "T 3" still has the rig keyed, so the following "t" reading 0
  // shows that switching split off unkeyed it. That set also stores its VFO name, since "s" then
  // reports VFOB with split 0. "S 1 currVFO" gives VFOC because the step before selected it.
  const struct {
    std::string_view line;
    std::string_view reply;
    bool changed;
  } kSteps[] = {
      {"T 1", "RPRT -11\n", false},  // no split: nothing to key
      {"t s", "0\n0\nVFOA\n", false},
      {"S 1 VFOB", "RPRT 0\n", true},
      {"S 1 VFOB", "RPRT 0\n", false},
      {"s", "1\nVFOB\n", false},
      {"+s", "get_split_vfo:\nSplit: 1\nTX VFO: VFOB\nRPRT 0\n", false},
      {"i f", "10136000\n7074000\n", false},
      {"I 30000000", "RPRT -17\n", false},  // above VFO B's range, within A's
      {"I -1", "RPRT -17\n", false},
      {"I 14074000.5", "RPRT 0\n", true},
      {"+i", "get_split_freq:\nTX Frequency: 14074000\nRPRT 0\n", false},
      {"X CW 0 x", "RPRT 0\nCW\n500\n", true},  // the transmit VFO's mode
      {"+x", "get_split_mode:\nTX Mode: CW\nTX Passband: 500\nRPRT 0\n", false},
      {"m", "USB\n2400\n", false},
      {"f", "7074000\n", false},
      {"T 1", "RPRT 0\n", true},
      {"t", "1\n", false},
      {"T 1", "RPRT 0\n", false},
      {"T 0", "RPRT 0\n", true},
      {"T 0", "RPRT 0\n", false},
      {"T 3 t", "RPRT 0\n1\n", true},  // Hamlib's data PTT keys too
      {"T 4", "RPRT -1\n", false},
      {"T -1", "RPRT -1\n", false},
      {"S 0 VFOB", "RPRT 0\n", true},  // split off unkeys
      {"t s", "0\n0\nVFOB\n", false},
      {"S 1 VFOD", "RPRT 0\n", true},
      {"S 1 Sub s", "RPRT 0\n1\nVFOB\n", true},
      {"V VFOC", "RPRT 0\n", true},
      {"S 1 currVFO s", "RPRT 0\n1\nVFOC\n", true},
  };
  for (const auto& step : kSteps) {
    SCOPED_TRACE(std::string(step.line));
    // The counter is sampled before each step because it runs on through the session. A step that
    // reports no change, whether a read, a refusal or a repeated set, must leave it where it was.
    const int sets = rig.sets;
    const RigctlResult result = rigctl_execute(step.line, rig);
    EXPECT_EQ(result.reply, step.reply);
    EXPECT_EQ(result.changed, step.changed);
    if (!step.changed) {
      EXPECT_EQ(rig.sets, sets);
    }
  }
  EXPECT_EQ(rig.frequency[1], 14074000);
  EXPECT_EQ(rig.frequency[0], 7074000);
}

TEST(RigctlProtocol, WhileModalSplitAndPttAreRefusedAndReadAsTheyAre) {
  MemoryRig rig;
  // The state is written straight into the fields and not through commands, which leaves the set
  // counter at 0 for the check further down. Index 2 is VFOC.
  rig.is_split = true;
  rig.transmit_vfo = 2;
  rig.is_modal = true;
  // "S x VFOA" answers -1 and not -9, so arguments are parsed before the modal state is
  // considered. The last line shows that the split reads still work and follow transmit VFO C.
  for (const Exchange& e : {Exchange{"S 0 VFOA", "RPRT -9\n"}, Exchange{"I 7000000", "RPRT -9\n"},
                            Exchange{"T 1", "RPRT -9\n"}, Exchange{"S x VFOA", "RPRT -1\n"},
                            Exchange{"s i t", "1\nVFOC\n7074000\n0\n"}}) {
    SCOPED_TRACE(std::string(e.line));
    EXPECT_EQ(rigctl_execute(e.line, rig).reply, e.reply);
  }
  EXPECT_EQ(rig.sets, 0);

  // Keyed, T 0 is the one set a modal screen takes: it never holds the
  // transmitter on the air.
  rig.keyed = true;
  // Asking to transmit is refused even though the rig is keyed already and nothing would change,
  // so the exception covers T 0 alone.
  EXPECT_EQ(rigctl_execute("T 1", rig).reply, "RPRT -9\n");
  const RigctlResult unkey = rigctl_execute("T 0 t", rig);
  EXPECT_EQ(unkey.reply, "RPRT 0\n0\n");
  EXPECT_TRUE(unkey.changed);
  EXPECT_FALSE(rig.keyed);
  // The exception lasts only while the rig is keyed. The T 0 above has unkeyed it, so the same
  // command is now refused like any other set.
  EXPECT_EQ(rigctl_execute("T 0", rig).reply, "RPRT -9\n");
}

TEST(RigctlProtocol, TuningStepIsTheRigsLastStep) {
  MemoryRig rig;
  // A fresh rig reports a step of 1, so another value is needed to show that the reply is read
  // from the rig.
  rig.step_hz = 10000;
  EXPECT_EQ(rigctl_execute("n", rig).reply, "10000\n");
  EXPECT_EQ(rigctl_execute("+\\get_ts", rig).reply, "get_ts:\nTuning Step: 10000\nRPRT 0\n");
}

TEST(RigctlProtocol, DumpStateAdvertisesTheSelectedVfosRange) {
  // The part of the block that stays the same whichever VFO is selected. It is shared by both
  // comparisons below, so only the two range lines may differ between them.
  const std::string tail =
      "0x1ff 1\n0 0\n0x1ff 0\n0 0\n0\n0\n0\n0\n\n\n0x0\n0x0\n0x0\n0x0\n0x0\n0x0\n"
      "vfo_ops=0x0\nptt_type=0x1\ntargetable_vfo=0x3\nhas_set_vfo=1\nhas_get_vfo=1\n"
      "has_set_freq=1\nhas_get_freq=1\nhas_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\n"
      "has_mW2power=0\ntimeout=1000\nrig_model=2\nrigctld_version=ddsvfo\ndone\n";
  MemoryRig rig;
  // VFO C is narrowed while A is still selected, so the first dump must keep A's 60 MHz. The
  // narrower end may appear only once C is selected further down.
  rig.highest[2] = 29999999;
  EXPECT_EQ(rigctl_execute("\\dump_state", rig).reply,
            "1\n2\n0\n"
            "0.000000 60000000.000000 0x1ff -1 -1 0x7 0x0\n0 0 0 0 0 0 0\n"
            "0.000000 60000000.000000 0x1ff 1 1 0x7 0x0\n0 0 0 0 0 0 0\n" +
                tail);
  EXPECT_EQ(rigctl_execute("\x8f", rig).reply, rigctl_execute("\\dump_state", rig).reply);
  rig.selected = 2;
  EXPECT_EQ(rigctl_execute("+\\dump_state", rig).reply,
            "dump_state:\n1\n2\n0\n"
            "0.000000 29999999.000000 0x1ff -1 -1 0x7 0x0\n0 0 0 0 0 0 0\n"
            "0.000000 29999999.000000 0x1ff 1 1 0x7 0x0\n0 0 0 0 0 0 0\n" +
                tail + "RPRT 0\n");
  // A clamp that keeps nothing above 0 Hz must not end the range list early.
  rig.highest[2] = -5;
  // VFO C is still selected. Its upper end of -5 is written as 1.000000, so the range line does
  // not come out as zeros, which is how the end of the list is marked.
  EXPECT_NE(rigctl_execute("\\dump_state", rig).reply.find("0.000000 1.000000 0x1ff"),
            std::string::npos);
}

TEST(RigctlProtocol, DumpCapsHasTheLinesCqrlogScansAndEndsWithStatus) {
  MemoryRig rig;
  // The long name, the short name and the extended form must all carry the same lines. One rig
  // serves all three, as the dump leaves its state alone.
  for (const std::string_view line : {"\\dump_caps"sv, "1"sv, "+\\dump_caps"sv}) {
    SCOPED_TRACE(std::string(line));
    const std::string reply = rigctl_execute(line, rig).reply;
    EXPECT_EQ(reply.starts_with("dump_caps:\n"), line.starts_with("+"));
    // Each wanted text has a newline at both ends, so it matches a whole line and not part of a
    // longer one. It also means that none of these can be the very first line of the reply.
    for (const char* wanted :
         {"\nCan set Power Stat:\tN\n", "\nCan get VFO:\tY\n", "\nCan send Morse:\tN\n",
          "\nCan send Voice:\tN\n", "\nPTT type:\tRig capable\n", "\nCan set PTT:\tY\n",
          "\nCan set Split VFO:\tY\n", "\nCan get Split Freq:\tY\n", "\nCan get DCD:\tN\n",
          "\nCan get Info:\tY\n", "\nCan set RIT:\tN\n"}) {
      EXPECT_NE(reply.find(wanted), std::string::npos) << wanted;
    }
    EXPECT_TRUE(reply.ends_with("\nRPRT 0\n"));
    // find returns the first match, and "RPRT 0\n" is 7 bytes long. If the first match starts 7
    // bytes before the end, no earlier status line exists.
    EXPECT_EQ(reply.find("RPRT"), reply.size() - 7);  // the only status line is the last
  }
}

TEST(RigctlProtocol, FrequencyIsWholeHertzRoundedTiesToEvenWithinTheClamp) {
  // Each value is rounded first and only then checked against the range: 60000000.5 is a tie that
  // falls to the even 60000000 and is accepted, 60000000.6 becomes 60000001 and is refused. "1e30"
  // is a valid number far outside the range, so it gets -17 where unreadable text gets -1.
  struct Case {
    std::string_view set;
    std::string_view reply;
    std::string_view read_back;
  } const kCases[] = {
      {"F 14074000.5", "RPRT 0\n", "14074000\n"},
      {"F 14074001.5", "RPRT 0\n", "14074002\n"},
      {"F 14074000.500001", "RPRT 0\n", "14074001\n"},
      {"F 14074000.499999", "RPRT 0\n", "14074000\n"},
      {"F 1.4074E7", "RPRT 0\n", "14074000\n"},
      {"F 60000000", "RPRT 0\n", "60000000\n"},
      {"F 60000000.5", "RPRT 0\n", "60000000\n"},  // rounds into the range
      {"F 60000000.6", "RPRT -17\n", "7074000\n"},
      {"F 60000001", "RPRT -17\n", "7074000\n"},
      {"F 1e30", "RPRT -17\n", "7074000\n"},
      {"F 0", "RPRT 0\n", "0\n"},
      {"F -0.4", "RPRT 0\n", "0\n"},
      {"F -1", "RPRT -17\n", "7074000\n"},
      {"F 7074000x", "RPRT -1\n", "7074000\n"},
      {"F 0x10", "RPRT -1\n", "7074000\n"},
      {"F nan", "RPRT -1\n", "7074000\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.set));
    MemoryRig rig;
    EXPECT_EQ(rigctl_execute(c.set, rig).reply, c.reply);
    // Reads back on the same rig, so a refused set must show the starting 7074000 and an accepted
    // one the rounded value.
    EXPECT_EQ(rigctl_execute("f", rig).reply, c.read_back);
  }
}

TEST(RigctlProtocol, FrequencyWhoseOutputTheDdsCannotMakeIsOutOfRange) {
  MemoryRig rig;
  // The lower limit also applies to the rounded value: 999999.4 becomes 999999 and is refused,
  // while 999999.5 is a tie between 999999 and the even 1000000 and just passes.
  rig.lowest_fitting[0] = 1'000'000;
  rig.lowest_fitting[1] = 61'000'000;  // none: the clamp's range ends first
  EXPECT_EQ(rigctl_execute("F 999999.4", rig).reply, "RPRT -17\n");
  EXPECT_EQ(rigctl_execute("F 999999.5", rig).reply, "RPRT 0\n");
  EXPECT_EQ(rigctl_execute("f", rig).reply, "1000000\n");
  // Of the two sets so far only the accepted one may have counted.
  EXPECT_EQ(rig.sets, 1);
  EXPECT_EQ(rigctl_execute("V VFOB", rig).reply, "RPRT 0\n");
  EXPECT_EQ(rigctl_execute("F 14074000", rig).reply, "RPRT -17\n");
  // VFO B still has its own starting frequency. A stands at 1000000 by now, so this also shows
  // that the read follows the selection.
  EXPECT_EQ(rigctl_execute("f", rig).reply, "7074000\n");
}

TEST(RigctlProtocol, OnlyAnAcceptedSetThatChangesTheStateIsAnEvent) {
  // An accepted set is no event when it leaves things as they were: 7074000.4 rounds to the
  // current frequency, Main is another name for VFOA, and "M USB 0" asks for the normal passband,
  // which is the 2400 Hz already set. "M LSB -1" keeps the passband but changes the mode, so it
  // counts.
  struct Case {
    std::string_view line;
    bool changed;
  } const kCases[] = {
      {"f", false},
      {"fmvs t \\dump_state \\dump_caps \\chk_vfo \\get_powerstat \\get_lock_mode", false},
      {"F 7074000", false},
      {"F 7074000.4", false},
      {"F 7074001", true},
      {"F 99000000", false},
      {"V VFOA", false},
      {"V currVFO", false},
      {"V Main", false},
      {"V VFOB", true},
      {"M USB 2400", false},
      {"M USB -1", false},
      {"M USB 0", false},
      {"M USB 2700", true},
      {"M LSB -1", true},
      {"T 0", false},
      {"F abc", false},
      {"q", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.line));
    MemoryRig rig;
    EXPECT_EQ(rigctl_execute(c.line, rig).changed, c.changed);
    // No row holds more than one set, so the counter must be exactly 1 or 0 and agree with the
    // reported flag.
    EXPECT_EQ(rig.sets, c.changed ? 1 : 0);
  }
}

TEST(RigctlProtocol, VfosAThroughDEachKeepTheirFrequencyAndMode) {
  MemoryRig rig;
  rig.frequency[1] = 10136000;
  rig.frequency[3] = 3573000;
  // The steps build on each other and return to earlier VFOs to see that nothing leaked. B is
  // given CW at 500 Hz, D still reads USB 2400, and B has kept its mode on return. "M FM -1" then
  // keeps B's 500 Hz, not FM's normal width. Sub and Main are reported back as VFOB and VFOA, and
  // names are case-sensitive, so "vfoa" is refused.
  const Exchange kSteps[] = {
      {"V VFOB", "RPRT 0\n"},    {"v f", "VFOB\n10136000\n"},
      {"M CW 0", "RPRT 0\n"},    {"m", "CW\n500\n"},
      {"V VFOD", "RPRT 0\n"},    {"+v", "get_vfo:\nVFO: VFOD\nRPRT 0\n"},
      {"f m", "3573000\nUSB\n2400\n"},
      {"V Sub", "RPRT 0\n"},     {"v m", "VFOB\nCW\n500\n"},
      {"M FM -1", "RPRT 0\n"},   {"m", "FM\n500\n"},
      {"V Main", "RPRT 0\n"},    {"v f m", "VFOA\n7074000\nUSB\n2400\n"},
      {"V currVFO", "RPRT 0\n"}, {"v", "VFOA\n"},
      {"V VFOC", "RPRT 0\n"},    {"v", "VFOC\n"},
      {"V vfoa", "RPRT -1\n"},   {"V VFO", "RPRT -1\n"},
  };
  for (const Exchange& e : kSteps) {
    SCOPED_TRACE(std::string(e.line));
    EXPECT_EQ(rigctl_execute(e.line, rig).reply, e.reply);
  }
}

TEST(RigctlProtocol, ModesAreHamlibNamesWithPassbandRules) {
  // The read-back comes from the same rig, so a refused mode or passband must leave both values
  // untouched, even when one of the two was valid as in "M USB abc". A passband that is too large
  // is refused, unlike a frequency, which the parser holds at the end of its range.
  struct Case {
    std::string_view set;
    std::string_view reply;
    std::string_view read_back;
  } const kCases[] = {
      {"M LSB 1800", "RPRT 0\n", "LSB\n1800\n"},
      {"M PKTUSB -1", "RPRT 0\n", "PKTUSB\n2400\n"},
      {"M FM 0", "RPRT 0\n", "FM\n15000\n"},
      {"M AM 0", "RPRT 0\n", "AM\n8000\n"},
      {"M CW 0", "RPRT 0\n", "CW\n500\n"},
      {"M XYZ 0", "RPRT -1\n", "USB\n2400\n"},
      {"M usb 0", "RPRT -1\n", "USB\n2400\n"},
      {"M USB -2", "RPRT -1\n", "USB\n2400\n"},
      {"M USB abc", "RPRT -1\n", "USB\n2400\n"},
      {"M USB 99999999999", "RPRT -1\n", "USB\n2400\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.set));
    MemoryRig rig;
    EXPECT_EQ(rigctl_execute(c.set, rig).reply, c.reply);
    EXPECT_EQ(rigctl_execute("m", rig).reply, c.read_back);
  }
}

TEST(RigctlProtocol, WhileModalSetsAreRejectedAndReadsAnswer) {
  // "T 0" is refused here because nothing is keyed on a fresh rig. The flag checks below also
  // cover "q", which works as usual and is no event.
  const Exchange kCases[] = {
      {"F 10136000", "RPRT -9\n"},
      {"+F 10136000", "set_freq: 10136000\nRPRT -9\n"},
      {"V VFOB", "RPRT -9\n"},
      {"M LSB 1800", "RPRT -9\n"},
      {"T 0", "RPRT -9\n"},
      {"F abc", "RPRT -1\n"},  // a malformed set is still malformed
      {"fmv", "7074000\nUSB\n2400\nVFOA\n"},
      {"\\get_lock_mode", "0\nRPRT 0\n"},
      {"q", "RPRT 0\n"},
  };
  for (const Exchange& e : kCases) {
    SCOPED_TRACE(std::string(e.line));
    MemoryRig rig;
    rig.is_modal = true;
    const RigctlResult result = rigctl_execute(e.line, rig);
    EXPECT_EQ(result.reply, e.reply);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(rig.sets, 0);
  }
}

TEST(RigctlProtocol, WhileThePinsChooseTheVfoOnlyVIsRejected) {
  MemoryRig rig;
  rig.external = true;
  // With VFO C selected, "V VFOC" names the VFO already in use and still gets -9: the refusal does
  // not depend on whether the set would change anything. An unknown name gets -1, so the name is
  // parsed first.
  rig.selected = 2;
  EXPECT_EQ(rigctl_execute("V VFOB", rig).reply, "RPRT -9\n");
  EXPECT_EQ(rigctl_execute("V VFOC", rig).reply, "RPRT -9\n");
  EXPECT_EQ(rigctl_execute("V VFOX", rig).reply, "RPRT -1\n");
  EXPECT_EQ(rigctl_execute("v", rig).reply, "VFOC\n");
  EXPECT_EQ(rigctl_execute("F 3500000 f", rig).reply, "RPRT 0\n3500000\n");
  // Frequency sets stay allowed and go to the VFO that the pins selected, index 2.
  EXPECT_EQ(rig.frequency[2], 3500000);
  EXPECT_EQ(rig.selected, 2);
}

TEST(ParseHertz, RoundsTheDecimalDigitsExactlyTiesToEven) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The rounding looks at every digit: the long 2.5 with a final 1 is above the tie and gives 3,
  // although a double would read it as exactly 2.5. Exponents move the point before rounding, so
  // "145e-1" is 14.5 and gives 14, "155e-1" is 15.5 and gives 16. At the top,
  // 9223372036854775806.5 ties down to the even kMax - 1, and larger values stop at kMax. The
  // lower end is -kMax, one above the smallest 64-bit integer.
  struct Case {
    std::string_view text;
    std::int64_t hz;
  } const kCases[] = {
      {"7074000", 7074000},
      {"7074000.000000", 7074000},
      {"0.5", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"2.5000000000000000000000001", 3},
      {"-2.5", -2},
      {"-3.5", -4},
      {".5", 0},
      {"5.", 5},
      {"+5", 5},
      {"00007", 7},
      {"0.049", 0},
      {"1e3", 1000},
      {"1.4074E7", 14074000},
      {"14074e-3", 14},
      {"145e-1", 14},
      {"155e-1", 16},
      {"0.0000000000000000000000000000006e31", 6},
      {"1e-999999999999999", 0},
      {"9223372036854775807", kMax},
      {"9223372036854775806.5", kMax - 1},
      {"9223372036854775807.5", kMax},
      {"99999999999999999999", kMax},
      {"1e999999999999999", kMax},
      {"-1e30", -kMax},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    // No row expects -1, so a call that returned true without writing its result would be caught.
    std::int64_t hz = -1;
    EXPECT_TRUE(parse_hertz(c.text, hz));
    EXPECT_EQ(hz, c.hz);
  }
}

TEST(ParseHertz, RefusesAnythingButADecimalReal) {
  // At least one digit is needed before any exponent, so "." and "e5" fail although ".5" and "5."
  // are valid. An exponent that is begun needs digits too, and the whole text must be used up, so
  // a blank at either end is refused.
  for (const std::string_view text : {""sv, " 5"sv, "5 "sv, "abc"sv, "0x10"sv, "inf"sv, "nan"sv,
                                      "1e"sv, "1e+"sv, "."sv, "-"sv, "+"sv, "1.2.3"sv, "1,5"sv,
                                      "5x"sv, "e5"sv, "--5"sv}) {
    SCOPED_TRACE(std::string(text));
    std::int64_t hz = -1;
    EXPECT_FALSE(parse_hertz(text, hz));
    // A refusal must overwrite the caller's value with 0, so the -1 put in beforehand may not
    // survive.
    EXPECT_EQ(hz, 0);
  }
}

}  // namespace
}  // namespace ddsvfo
