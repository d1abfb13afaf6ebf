// SPDX-License-Identifier: GPL-3.0-or-later
// The key decoder over raw terminal bytes.
//
// First the input as it is, in one burst and a pause: never more keys than
// bytes, and afterwards nothing is left pending (Enter is Enter again).
// Then the input read as a script of pieces fed as one stream: typed bytes,
// mouse reports with any payload, strings with any content, terminal
// replies with any parameters, arbitrary CSI and SS3 sequences, known keys,
// a lone Esc. Each piece must give exactly its own keys: a typed byte its
// key, a report, reply or string none, any other sequence at most one, a
// known key its PC key, a lone Esc the Esc key.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "term/key_decoder.h"

namespace {

using ddsvfo::KeyDecoder;
using ddsvfo::PcKey;
using Keys = std::vector<PcKey>;

constexpr PcKey scan(std::uint8_t code, bool shift = false) { return PcKey{true, code, shift}; }
constexpr PcKey kUnmapped = scan(ddsvfo::scan_code::kUnmapped);

// Names the property that failed, then aborts (a finding).
#define check(...)                                                            \
  do {                                                                              \
    if (!(__VA_ARGS__)) {                                                           \
      std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #__VA_ARGS__); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

Keys feed(KeyDecoder& decoder, const std::string& bytes) {
  Keys keys;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
  return keys;
}

std::string number(FuzzedDataProvider& in) { return std::to_string(in.ConsumeIntegralInRange(0, 99999)); }

// Bytes in [low, high], at most `max` of them.
std::string bytes_in(FuzzedDataProvider& in, char low, char high, std::size_t max) {
  std::string text = in.ConsumeRandomLengthString(max);
  for (char& c : text) {
    const int span = high - low + 1;
    c = static_cast<char>(low + static_cast<unsigned char>(c) % span);
  }
  return text;
}

struct KnownKey {
  const char* bytes;
  PcKey key;
};
constexpr KnownKey kKnownKeys[] = {
    {"\x1bOA", scan(0x48)},        {"\x1b[B", scan(0x50)},         {"\x1bOC", scan(0x4D)},
    {"\x1b[D", scan(0x4B)},        {"\x1b[1;2C", scan(0x4D, true)}, {"\x1b[1;2D", scan(0x4B, true)},
    {"\x1bOH", scan(0x47)},        {"\x1b[4~", scan(0x4F)},         {"\x1b[2~", scan(0x52)},
    {"\x1b[3~", scan(0x53)},       {"\x1b[5~", scan(0x49)},         {"\x1b[6~", scan(0x51)},
    {"\x1bOP", scan(0x3B)},        {"\x1b[15~", scan(0x3F)},        {"\x1b[21~", scan(0x44)},
    {"\x1b[[B", scan(0x3C)},       {"\x1bOM", PcKey{false, 13, false}},
    {"\x1b[1;5C", kUnmapped},      {"\x1b" "a", kUnmapped},
};

void run_script(FuzzedDataProvider& in) {
  KeyDecoder decoder;
  decoder.add_sequence("\x1bOA", scan(0x48));  // as a terminal description lists it
  while (in.remaining_bytes() > 0) {
    std::string bytes;
    Keys expected;
    enum class Expect { kExactly, kAtMostOne, kOne } expect = Expect::kExactly;
    bool pause_after = in.ConsumeBool();
    switch (in.ConsumeIntegralInRange(0, 10)) {
      case 0: {  // a typed byte
        std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
        if (b == 27) b = 'e';
        bytes.push_back(static_cast<char>(b));
        if (b == 0) {
          expected = {kUnmapped};
        } else {
          expected = {PcKey{false, b == 127 ? std::uint8_t{8} : b, false}};
        }
        break;
      }
      case 1:  // an X10 mouse report: three raw bytes of any value
        bytes = "\x1b[M";
        for (int i = 0; i < 3; ++i) bytes.push_back(static_cast<char>(in.ConsumeIntegral<std::uint8_t>()));
        break;
      case 2:  // an SGR mouse report
        bytes = "\x1b[<" + number(in) + ";" + number(in) + ";" + number(in) +
                (in.ConsumeBool() ? "M" : "m");
        break;
      case 3: {  // OSC, DCS, APC, PM or SOS with any content
        bytes = "\x1b";
        bytes.push_back("]P_^X"[in.ConsumeIntegralInRange(0, 4)]);
        for (char c : in.ConsumeRandomLengthString(64)) {
          if (c != 27 && c != 7 && c != 0x18 && c != 0x1A) bytes.push_back(c);
        }
        bytes += in.ConsumeBool() ? "\a" : "\x1b\\";
        break;
      }
      case 4:  // a reply with private parameters, any intermediates and final
        bytes = "\x1b[";
        bytes.push_back("<=>?"[in.ConsumeIntegralInRange(0, 3)]);
        bytes += bytes_in(in, 0x30, 0x3F, 16) + bytes_in(in, 0x20, 0x2F, 2);
        bytes.push_back(static_cast<char>(in.ConsumeIntegralInRange(0x40, 0x7E)));
        break;
      case 5:  // replies, paste markers and focus reports without them
        switch (in.ConsumeIntegralInRange(0, 5)) {
          case 0: bytes = "\x1b[" + std::to_string(in.ConsumeIntegralInRange(2, 9999)) + ";" + number(in) + "R"; break;
          case 1: bytes = in.ConsumeBool() ? "\x1b[200~" : "\x1b[201~"; break;
          case 2: bytes = in.ConsumeBool() ? "\x1b[I" : "\x1b[O"; break;
          case 3: bytes = "\x1b[" + number(in) + ";" + number(in) + "$y"; break;
          case 4: bytes = "\x1b[" + number(in) + ";" + number(in) + ";" + number(in) + "t"; break;
          default: bytes = "\x1b[" + number(in) + "n"; break;
        }
        break;
      case 6: {  // any CSI sequence: one key at most
        const std::string body = bytes_in(in, 0x30, 0x3F, 12) + bytes_in(in, 0x20, 0x2F, 2);
        char final_byte = static_cast<char>(in.ConsumeIntegralInRange(0x40, 0x7E));
        // Without parameters these two begin longer forms (mouse, Linux keys).
        if (body.empty() && (final_byte == 'M' || final_byte == '[')) final_byte = 'A';
        bytes = "\x1b[" + body + final_byte;
        expect = Expect::kAtMostOne;
        break;
      }
      case 7:  // any SS3 sequence: always one key
        bytes = "\x1bO" + bytes_in(in, 0x20, 0x3F, 4);
        bytes.push_back(static_cast<char>(in.ConsumeIntegralInRange(0x40, 0x7E)));
        expect = Expect::kOne;
        break;
      case 8: {  // a known key
        const KnownKey& k = kKnownKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKnownKeys) - 1)];
        bytes = k.bytes;
        expected = {k.key};
        break;
      }
      case 9:  // a lone Esc: only the pause tells it
        bytes = "\x1b";
        expected = {PcKey{false, 27, false}};
        pause_after = true;
        break;
      default:  // the break between two bursts is a pause like any other
        pause_after = true;
        break;
    }
    Keys got = feed(decoder, bytes);
    if (pause_after) decoder.pause(got);
    switch (expect) {
      case Expect::kExactly: check(got == expected); break;
      case Expect::kAtMostOne: check(got.size() <= 1); break;
      case Expect::kOne: check(got.size() == 1); break;
    }
    check(!decoder.pending());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    KeyDecoder decoder;
    Keys keys;
    for (std::size_t i = 0; i < size; ++i) decoder.feed(data[i], keys);
    decoder.pause(keys);
    check(keys.size() <= size);
    check(!decoder.pending());
    keys.clear();
    decoder.feed('\r', keys);
    check(keys == Keys{PcKey{false, 13, false}});
  }
  FuzzedDataProvider in(data, size);
  run_script(in);
  return 0;
}
