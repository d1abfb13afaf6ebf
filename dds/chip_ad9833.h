// SPDX-License-Identifier: GPL-3.0-or-later
// The AD9833, AD9834, AD9837 and AD9838: one serial protocol of 16-bit words,
// MSB first, framed by FSYNC, each bit taken on a falling edge of SCLK (the
// framing of the AD9832). Two 28-bit frequency registers, two 12-bit phase
// registers; bits 15 and 14 of a word say where it goes:
//
//   bits 15..14  13  12  11..0
//   00           control register (bits 13..0, below)
//   01           FREQ0: 14 frequency bits
//   10           FREQ1: 14 frequency bits
//   11           0 / 1  X   PHASE0 / PHASE1: 12 phase bits
//
//   control bit  value   name      meaning when set
//       13       0x2000  B28       frequency words come in pairs: 14 LSBs, then 14 MSBs
//       12       0x1000  HLB       (B28 = 0) a frequency word holds the 14 MSBs
//       11       0x0800  FSELECT   FREQ1 on the output
//       10       0x0400  PSELECT   PHASE1 on the output
//        9       0x0200  PIN/SW    (AD9834/AD9838) the FS, PS, RESET pins select
//        8       0x0100  RESET     phase accumulator held at 0: output at mid-scale
//        7       0x0080  SLEEP1    internal clock stopped: the output holds still
//        6       0x0040  SLEEP12   DAC powered down
//        5       0x0020  OPBITEN   the output pin carries a square wave
//        4       0x0010  SIGN/PIB  (AD9834/AD9838) comparator or MSB on SIGN BIT OUT
//        3       0x0008  DIV2      (OPBITEN) the MSB undivided
//        1       0x0002  MODE      triangle instead of sine
//   Bits 15, 14, 2 and 0 are 0; on the AD9833 and AD9837 bits 9 and 4 too.
//
// The words below are the same on all four chips: PIN/SW stays 0, so the
// software selects the registers on every one of them, and the selection
// pins of the AD9834/AD9838 boards do not matter.
#ifndef DDSVFO_DDS_CHIP_AD9833_H_
#define DDSVFO_DDS_CHIP_AD9833_H_

#include <array>
#include <cstdint>

namespace ddsvfo::ad9833 {

inline constexpr std::uint16_t kB28 = 0x2000;
inline constexpr std::uint16_t kHlb = 0x1000;
inline constexpr std::uint16_t kFselect = 0x0800;
inline constexpr std::uint16_t kPselect = 0x0400;
inline constexpr std::uint16_t kPinSw = 0x0200;
inline constexpr std::uint16_t kReset = 0x0100;
inline constexpr std::uint16_t kSleep1 = 0x0080;
inline constexpr std::uint16_t kSleep12 = 0x0040;
inline constexpr std::uint16_t kOpbiten = 0x0020;
inline constexpr std::uint16_t kSignPib = 0x0010;
inline constexpr std::uint16_t kDiv2 = 0x0008;
inline constexpr std::uint16_t kMode = 0x0002;

inline constexpr std::uint16_t kFreq0 = 0x4000;
inline constexpr std::uint16_t kFreq1 = 0x8000;
inline constexpr std::uint16_t kPhase0 = 0xC000;
inline constexpr std::uint16_t kPhase1 = 0xE000;

// The frequency registers hold 28 bits: a tuning word counts dds_clock / 2^28.
inline constexpr int kWordBits = 28;

// The start-up: RESET set (with B28), both frequency registers and both
// phase registers written with 0 while it holds, then RESET cleared with
// FREQ`output_register` (0 or 1) selected, so that the ping-pong of the loads
// runs on across a re-initialisation. 8 words:
//   0x2100, 0x4000, 0x4000, 0x8000, 0x8000, 0xC000, 0xE000, 0x2000 | FSELECT.
std::array<std::uint16_t, 8> start_up_words(int output_register);

// One ping-pong load of the low 28 bits of `tuning_word` into
// FREQ`idle_register`, which is not on the output: its 14 LSBs, its 14 MSBs,
// then the control word that selects it. 3 words.
std::array<std::uint16_t, 3> load_words(std::uint32_t tuning_word, int idle_register);

// The control word that stops the output (SLEEP1 and SLEEP12: clock stopped,
// DAC powered down), and the one that starts it again, with
// FREQ`output_register` left selected.
std::uint16_t sleep_word(int output_register);
std::uint16_t wake_word(int output_register);

}  // namespace ddsvfo::ad9833

#endif  // DDSVFO_DDS_CHIP_AD9833_H_
