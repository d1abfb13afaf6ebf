// SPDX-License-Identifier: GPL-3.0-or-later
// The AD9850 and AD9851 in serial load mode: one 40-bit word, sent LSB
// first on DATA (the chip's D7), each bit taken on a rising edge of W_CLK;
// a rising edge of FQ_UD moves the word into the DDS core (the change is
// phase-continuous) and points the input back at W0.
//
//   bits     AD9850                   AD9851
//   W0..W31  tuning word, LSB first   tuning word, LSB first
//   W32      0 (factory test)         6x REFCLK multiplier on
//   W33      0 (factory test)         0 (serial-mode entry only)
//   W34      power-down               power-down
//   W35..W39 phase, LSB first         phase, LSB first (11.25 degree steps)
//
// Wiring: SDATA -> DATA (D7), SCLK -> W_CLK, FSYNC -> FQ_UD. The module's
// D2, D1, D0 are strapped 0, 1, 1: a W_CLK pulse loads that W0 in parallel
// mode and the FQ_UD pulse after it switches the chip to serial mode. One
// frequency register: a load is a new word for the core, and the output
// moves to it without a jump of phase.
#ifndef DDSVFO_DDS_CHIP_AD9850_H_
#define DDSVFO_DDS_CHIP_AD9850_H_

#include <cstdint>

namespace ddsvfo::ad9850 {

inline constexpr int kWordLength = 40;
inline constexpr std::uint64_t kMultiplier = std::uint64_t{1} << 32;  // W32
inline constexpr std::uint64_t kPowerDown = std::uint64_t{1} << 34;   // W34
inline constexpr int kPhaseShift = 35;                                 // W35..W39

// The 40-bit word with `tuning_word` in W0..W31, W32 = `multiplier` (always
// false for an AD9850, where W32 is a factory-test bit), W34 = `power_down`,
// and phase 0.
std::uint64_t serial_word(std::uint32_t tuning_word, bool multiplier, bool power_down);

}  // namespace ddsvfo::ad9850

#endif  // DDSVFO_DDS_CHIP_AD9850_H_
