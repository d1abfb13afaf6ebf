// SPDX-License-Identifier: GPL-3.0-or-later
// A model of the AD9833/AD9834/AD9837/AD9838 serial interface and registers,
// for tests: it watches SDATA, SCLK and FSYNC as the chip sees them and keeps
// what the chip would hold, so that tests assert on the chip rather than on
// the bytes the sender meant. From the data sheets:
//   - FSYNC falling starts a transfer; SCLK must be high at that moment;
//   - while FSYNC is low each falling edge of SCLK shifts SDATA in, MSB
//     first, and every 16th edge takes a word (FSYNC may stay low for
//     several words); FSYNC rising between two 16th edges drops the bits
//     since the last word;
//   - bits 15..14 of a word: 00 control, 01 FREQ0, 10 FREQ1, 11 phase (bit
//     13 picks PHASE0/PHASE1, bits 11..0 the value);
//   - with B28 set, frequency words come in pairs, the 14 LSBs first, and
//     the register takes the 28 bits with the second; with B28 clear one
//     word sets the 14 LSBs (HLB 0) or the 14 MSBs (HLB 1);
//   - RESET holds the phase accumulator (output at mid-scale, no signal),
//     SLEEP1 stops the clock (the output holds still), SLEEP12 powers the
//     DAC down; none of them changes a register;
//   - on an AD9834/AD9838 with PIN/SW set the FS and PS pins select the
//     registers; the model's pins are held low, as breakout boards tie them.
#ifndef DDSVFO_DDS_AD9833_MODEL_H_
#define DDSVFO_DDS_AD9833_MODEL_H_

#include <cstdint>
#include <vector>

namespace ddsvfo {

class Ad9833Model {
 public:
  // `has_select_pins`: an AD9834 or AD9838, whose PIN/SW bit hands the
  // selection to the FS and PS pins.
  explicit Ad9833Model(bool has_select_pins = false) : has_select_pins_(has_select_pins) {}

  // The chip's state after one word was taken.
  struct Step {
    std::uint16_t word;
    bool running;               // a signal on the output
    int output_register;        // FREQ register on the output, 0 or 1
    std::uint32_t output_word;  // its content
  };

  // One byte written to the port's data register; the chip sees byte XOR
  // `mask`. Lines as the AD9832's: bit 0 SDATA, bit 1 SCLK, bit 2 FSYNC. The
  // first byte fed only sets the line levels.
  void feed(std::uint8_t port_byte, std::uint8_t mask);
  void feed_all(const std::vector<std::uint8_t>& port_bytes, std::uint8_t mask);

  const std::vector<std::uint16_t>& words() const { return words_; }
  const std::vector<Step>& history() const { return history_; }
  // Bits dropped by FSYNC rising in the middle of a word, counted per word.
  int dropped_words() const { return dropped_; }
  // Transfers begun (FSYNC falling) with SCLK low.
  int sclk_low_at_start() const { return sclk_low_at_start_; }
  // Falling SCLK edges in the same write as a change of SDATA or FSYNC.
  int timing_violations() const { return violations_; }
  // Second words of a B28 pair that addressed the other register than the
  // first.
  int split_pairs() const { return split_pairs_; }

  std::uint16_t control() const { return control_; }
  std::uint32_t freq(int reg) const { return freq_[reg & 1]; }
  std::uint16_t phase(int reg) const { return phase_[reg & 1]; }
  int output_register() const;
  int phase_register() const;
  std::uint32_t output_word() const { return freq_[output_register()]; }
  bool reset() const;
  bool sleep1() const;
  bool sleep12() const;
  // A signal on the output: neither reset nor either sleep.
  bool running() const { return !reset() && !sleep1() && !sleep12(); }

 private:
  void take(std::uint16_t word);
  bool pins_select() const;

  bool has_select_pins_;
  bool have_lines_ = false;
  bool sdata_ = false, sclk_ = false, fsync_ = false;
  bool in_transfer_ = false;
  int edges_ = 0;
  std::uint16_t shift_ = 0;

  std::vector<std::uint16_t> words_;
  std::vector<Step> history_;
  int dropped_ = 0;
  int sclk_low_at_start_ = 0;
  int violations_ = 0;
  int split_pairs_ = 0;

  std::uint16_t control_ = 0;
  std::uint32_t freq_[2] = {0, 0};
  std::uint16_t phase_[2] = {0, 0};
  bool pair_open_ = false;
  int pair_register_ = 0;
  std::uint32_t pair_lsbs_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_AD9833_MODEL_H_
