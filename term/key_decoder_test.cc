// SPDX-License-Identifier: GPL-3.0-or-later
#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ddsvfo {
namespace {

namespace s = scan_code;

// Feeds byte strings to the key decoder and compares the exact list of PC keys that comes out.
// Most tests are tables of cases run through decode(), which sends the bytes in one burst and then
// calls pause(), so a case shows both what the bytes complete and what the pause settles. The test
// of pending() and reset() drives a decoder by hand instead, because decode() would hide the
// moment at which a key appears. The last test needs no decoder: it looks up terminfo names in
// key_capabilities().
constexpr PcKey plain(std::uint8_t code) { return PcKey{false, code, false}; }
// Equality of PcKey covers all three fields, so an expected key must have the right form and Shift
// state as well as the right code.
constexpr PcKey scan(std::uint8_t code, bool shift = false) { return PcKey{true, code, shift}; }
// Shift is false here, so Shift+F1 and Shift+F5 must come out without the Shift state to match.
constexpr PcKey kUnmapped = PcKey{true, s::kUnmapped, false};
constexpr PcKey kEsc = plain(27);

using Keys = std::vector<PcKey>;

// The keys of `bytes` arriving in one burst, then a pause of the escape delay.
Keys decode(std::string_view bytes, KeyDecoder decoder = KeyDecoder()) {
  Keys keys;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
  // Called even when nothing is pending, so a pause after a finished key must add nothing: "a"
  // gives one key, not two.
  decoder.pause(keys);
  return keys;
}

TEST(KeyDecoder, GivesPcCodesForTheKeysOfTheXtermFamily) {
  struct Case {
    const char* name;
    // A hex escape takes every hex digit after it, so ESC and a letter from a to f, in either
    // case, are written as two literals: "\x1b" "a" is two bytes, while "\x1ba" would be one
    // escape.
    std::string bytes;
    PcKey expected;
  } const kCases[] = {
      // Application and normal cursor mode.
      {"Up", "\x1bOA", scan(s::kUp)},           {"Up, normal mode", "\x1b[A", scan(s::kUp)},
      {"Down", "\x1bOB", scan(s::kDown)},         {"Right", "\x1b[C", scan(s::kRight)},
      {"Left", "\x1bOD", scan(s::kLeft)},         {"Home", "\x1bOH", scan(s::kHome)},
      {"End", "\x1b[F", scan(s::kEnd)},          {"Home, VT220", "\x1b[1~", scan(s::kHome)},
      {"End, VT220", "\x1b[4~", scan(s::kEnd)},  {"Home, rxvt", "\x1b[7~", scan(s::kHome)},
      {"Insert", "\x1b[2~", scan(s::kInsert)},      {"Delete", "\x1b[3~", scan(s::kDelete)},
      {"PgUp", "\x1b[5~", scan(s::kPageUp)},        {"PgDn", "\x1b[6~", scan(s::kPageDown)},
      {"F1", "\x1bOP", scan(s::kF1)},           {"F4", "\x1bOS", scan(s::kF4)},
      {"F1, VT220", "\x1b[11~", scan(s::kF1)},  {"F5", "\x1b[15~", scan(s::kF5)},
      {"F6", "\x1b[17~", scan(s::kF6)},         {"F10", "\x1b[21~", scan(s::kF10)},
      {"F1, Linux console", "\x1b[[A", scan(s::kF1)},
      {"F5, Linux console", "\x1b[[E", scan(s::kF5)},
      {"keypad Enter", "\x1bOM", plain(13)},
      // Shift changes only the Shift state of the cursor block.
      {"Shift+Right", "\x1b[1;2C", scan(s::kRight, true)},
      {"Shift+Left", "\x1b[1;2D", scan(s::kLeft, true)},
      {"Shift+Home", "\x1b[1;2H", scan(s::kHome, true)},
      {"Shift+Down", "\x1b[1;2B", scan(s::kDown, true)},
      {"Shift+Insert", "\x1b[2;2~", scan(s::kInsert, true)},
      {"Shift+PgDn", "\x1b[6;2~", scan(s::kPageDown, true)},
      {"Shift+Up, rxvt", "\x1b[a", scan(s::kUp, true)},
      {"Shift+Left, old xterm", "\x1bO2D", scan(s::kLeft, true)},
      // Keys without a PC counterpart here.
      {"Ctrl+Right", "\x1b[1;5C", kUnmapped}, {"Alt+Up", "\x1b[1;3A", kUnmapped},
      {"Shift+F1", "\x1b[1;2P", kUnmapped},   {"Shift+F5", "\x1b[15;2~", kUnmapped},
      {"F11", "\x1b[23~", kUnmapped},         {"F12", "\x1b[24~", kUnmapped},
      {"Shift+Tab", "\x1b[Z", kUnmapped},     {"keypad 5", "\x1b[E", kUnmapped},
      {"keypad 7, application mode", "\x1bOw", kUnmapped},
      {"modifyOtherKeys", "\x1b[27;5;13~", kUnmapped},
      {"Ctrl+F1, rxvt", "\x1b[11^", kUnmapped},
      {"Alt+a", "\x1b" "a", kUnmapped},       {"Alt+Enter", "\x1b\r", kUnmapped},
      {"Alt+Up, rxvt", "\x1b\x1b[A", kUnmapped},
      {"Alt+Esc", "\x1b\x1b", kUnmapped},     {"Alt+[", "\x1b[", kUnmapped},
      {"Alt+O", "\x1bO", kUnmapped},          {"Alt+]", "\x1b]", kUnmapped},
      {"a key cut short", "\x1b[2", kUnmapped},
      {"lone Esc", "\x1b", kEsc},
  };
  for (const Case& c : kCases) {
    // All cases share one expectation, so the trace is what names the failing one.
    SCOPED_TRACE(c.name);
    // A list of one key: an extra key from a leftover byte fails the case just as a wrong key
    // does.
    EXPECT_EQ(decode(c.bytes), Keys{c.expected});
  }
}

TEST(KeyDecoder, GivesPlainBytesAsTheyAre) {
  struct Case {
    const char* name;
    std::uint8_t byte;
    // Byte 0 cannot pass as a plain key, since the console queues a 0 ahead of the code of an
    // extended key. DEL is expected as 8, the same code as Ctrl-H.
    PcKey expected;
  } const kCases[] = {
      {"letter", 'a', plain('a')},   {"Enter", 13, plain(13)},  {"DEL", 127, plain(8)},
      {"Ctrl-H", 8, plain(8)},       {"Ctrl-S", 19, plain(19)}, {"8-bit byte", 0xE9, plain(0xE9)},
      {"Ctrl-@", 0, kUnmapped},      {"CAN", 0x18, plain(0x18)}, {"BEL", 7, plain(7)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Built by length, so that the byte 0 makes a string of one byte and not an empty one.
    EXPECT_EQ(decode(std::string(1, static_cast<char>(c.byte))), Keys{c.expected});
  }
}

// What a terminal sends that no key press made: none of it is a key, and
// the key typed after it is the only one.
TEST(KeyDecoder, SwallowsRepliesReportsAndStringsWhole) {
  struct Case {
    const char* name;
    // The high-coordinates report ends in a raw ESC, which must count as its third byte and not
    // begin a sequence.
    std::string bytes;
  } const kCases[] = {
      {"X10 mouse report", "\x1b[M P!"},
      {"X10 mouse report, high coordinates", std::string("\x1b[M\x23\xff\x1b", 6)},
      {"X10 mouse report of Enter-like bytes", "\x1b[M\r\r\r"},
      {"SGR mouse press", "\x1b[<0;10;5M"},
      {"SGR mouse release", "\x1b[<0;10;5m"},
      {"urxvt mouse report", "\x1b[32;10;5M"},
      {"OSC ended by BEL", "\x1b]0;title\a"},
      {"OSC ended by ST", "\x1b]11;rgb:0000/0000/ffff\x1b\\"},
      {"OSC with control bytes", "\x1b]2;a\rb\x03" "c\x1b\\"},
      {"DCS reply", "\x1bP1$r0m\x1b\\"},
      {"APC string", "\x1b_Gi=1;OK\x1b\\"},
      {"PM string", "\x1b^private\x1b\\"},
      {"SOS string", "\x1bXstart of string\a"},
      {"bracketed-paste start", "\x1b[200~"},
      {"bracketed-paste end", "\x1b[201~"},
      {"focus in", "\x1b[I"},
      {"focus out", "\x1b[O"},
      {"primary device attributes", "\x1b[?64;1;2;6;9;15;18;21;22c"},
      {"secondary device attributes", "\x1b[>41;380;0c"},
      {"cursor position report", "\x1b[24;80R"},
      {"mode report", "\x1b[?1049;1$y"},
      {"window size report", "\x1b[8;25;80t"},
      {"device status", "\x1b[0n"},
      {"kitty keyboard flags", "\x1b[?0u"},
      {"CSI abandoned by CAN", "\x1b[12\x18"},
      {"a reply longer than any key", "\x1b[" + std::string(100, '1') + ";1R"},
      {"OSC of 10000 bytes", "\x1b]0;" + std::string(10000, 'P') + "\a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), Keys{});
    // A key right behind the sequence shows that it ended at its last byte: one byte too few would
    // leave a stray key, one too many would swallow the x.
    EXPECT_EQ(decode(c.bytes + "x"), Keys{plain('x')});
    // The same check with ESC next, which must open a new sequence.
    EXPECT_EQ(decode(c.bytes + "\x1bOA"), Keys{scan(s::kUp)});
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(decode("b" + c.bytes + "\r"), (Keys{plain('b'), plain(13)}));
  }
}

TEST(KeyDecoder, EndsSequencesAtTheRightByte) {
  struct Case {
    const char* name;
    std::string bytes;
    // A list, since a case may give no key, one or two. What cuts a sequence short matters:
    // "\x1b[1;" followed by ESC gives nothing, whereas "\x1b[2" followed by a pause gives an
    // unmapped key.
    Keys expected;
  } const kCases[] = {
      // ESC begins the next sequence; the one before it gave nothing.
      {"ESC inside a CSI", "\x1b[1;\x1bOA", {scan(s::kUp)}},
      {"ESC ending a string", "\x1b]0;t\x1bOB", {scan(s::kDown)}},
      {"Enter inside a CSI", "\x1b[1\r", {plain(13)}},
      {"two keys in one burst", "\x1bOA\x1b[B", {scan(s::kUp), scan(s::kDown)}},
      {"Linux form, then a letter", "\x1b[[Ax", {scan(s::kF1), plain('x')}},
      {"Alt+A, then b", "\x1b" "Ab", {kUnmapped, plain('b')}},
      {"mouse report, then PgUp", "\x1b[M`!!\x1b[5~", {scan(s::kPageUp)}},
      {"paste markers around text", "\x1b[200~ab\x1b[201~", {plain('a'), plain('b')}},
      {"a cut-short reply", "\x1b[?64;1", {}},
      {"a cut-short string", "\x1b]0;tit", {}},
      {"a cut-short mouse report", "\x1b[M ", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.bytes), c.expected);
  }
}

TEST(KeyDecoder, WaitsForThePauseOnlyWhereTimeDecides) {
  KeyDecoder decoder;
  Keys keys;
  // No pause follows, so Up can only come from the final A.
  for (char c : std::string("\x1bOA")) decoder.feed(static_cast<std::uint8_t>(c), keys);
  EXPECT_EQ(keys, Keys{scan(s::kUp)});  // complete at its final byte
  EXPECT_FALSE(decoder.pending());
  decoder.feed(27, keys);
  EXPECT_TRUE(decoder.pending());  // Esc, or the start of a sequence
  decoder.feed('[', keys);
  decoder.feed('2', keys);
  // Without this, the x below would be taken as the final byte of "\x1b[2".
  decoder.reset();  // the input was dropped
  EXPECT_FALSE(decoder.pending());
  decoder.feed('x', keys);
  // The list has gathered keys since the start, so it also shows that the dropped ESC, [ and 2
  // gave none.
  EXPECT_EQ(keys, (Keys{scan(s::kUp), plain('x')}));
}

TEST(KeyDecoder, TheTerminalsDescriptionComesFirst) {
  KeyDecoder decoder;
  // In CSI syntax $ is an intermediate byte with a final byte still to come; the listed sequence
  // has to end at it and leave the x as a key.
  decoder.add_sequence("\x1b[2$", scan(s::kInsert, true));  // rxvt's Shift+Insert
  decoder.add_sequence("\x1b[M", scan(s::kF1));         // F1 of the FreeBSD console
  decoder.add_sequence("\x1b" "A", scan(s::kUp));        // Up of a VT52
  decoder.add_sequence("\x1b[A", scan(s::kDown));          // a terminal of its own mind
  decoder.add_sequence("\x1b[A", scan(s::kUp));          // the first description wins
  decoder.add_sequence("x", scan(s::kUp));               // not a sequence: ignored
  EXPECT_EQ(decode("\x1b[2$x", decoder), (Keys{scan(s::kInsert, true), plain('x')}));
  // Once "\x1b[M" is listed as a key, the three bytes after it are typed characters and no longer
  // a mouse report.
  EXPECT_EQ(decode("\x1b[M P!", decoder), (Keys{scan(s::kF1), plain(' '), plain('P'), plain('!')}));
  // Unlisted, ESC A is Alt+A and gives the unmapped key.
  EXPECT_EQ(decode("\x1b" "A", decoder), Keys{scan(s::kUp)});
  // Down proves two things at once: both the built-in rule and the second description say Up, and
  // the first description beats them.
  EXPECT_EQ(decode("\x1b[A", decoder), Keys{scan(s::kDown)});
  EXPECT_EQ(decode("x", decoder), Keys{plain('x')});
}

TEST(KeyCapabilities, NameEveryKeyOfTheMainScreen) {
  struct Case {
    const char* name;
    PcKey expected;
  } const kCases[] = {
      {"kf1", scan(s::kF1)},  {"kf10", scan(s::kF10)},          {"khome", scan(s::kHome)},
      {"kcuu1", scan(s::kUp)}, {"kpp", scan(s::kPageUp)},          {"kcub1", scan(s::kLeft)},
      {"kcuf1", scan(s::kRight)}, {"kend", scan(s::kEnd)},         {"kcud1", scan(s::kDown)},
      {"knp", scan(s::kPageDown)},   {"kich1", scan(s::kInsert)},        {"kdch1", scan(s::kDelete)},
      {"kLFT", scan(s::kLeft, true)}, {"kRIT", scan(s::kRight, true)}, {"kent", plain(13)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    bool found = false;
    for (const KeyCapability& capability : key_capabilities()) {
      // The string_view makes this compare characters; two plain char pointers would compare
      // addresses.
      if (std::string_view(capability.name) == c.name) {
        // The loop goes on after a match, so a name listed twice must have the right key both
        // times.
        EXPECT_EQ(capability.key, c.expected);
        found = true;
      }
    }
    // Without this, a name absent from the list would pass, as the comparison above would never
    // run.
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace ddsvfo
