// SPDX-License-Identifier: GPL-3.0-or-later
// A model of the AD9850/AD9851 load interface on a module board, for tests:
// it watches DATA (D7), W_CLK and FQ_UD as the chip sees them and keeps what
// the chip would hold. From the data sheets:
//   - the chip starts in parallel mode: a rising edge of W_CLK loads W0
//     from D7..D0 (the board straps D2, D1, D0; D6..D3 read 0 here, D7 is
//     DATA), and a rising edge of FQ_UD after a W0 of xxxxx011 switches it
//     to serial mode (only a reset, which the module's pin holds off, leads
//     back);
//   - in serial mode each rising edge of W_CLK takes DATA into the next bit
//     of the 40-bit input register, W0 first; after 40 bits further edges
//     are ignored until FQ_UD;
//   - a rising edge of FQ_UD moves the input register into the core, which
//     outputs it at once without a phase jump, and points the input at W0
//     again; bits not sent since the last FQ_UD keep their old value;
//   - W0..W31 tuning word, W32 the AD9851's 6x REFCLK multiplier (a
//     factory-test bit on the AD9850), W33 a factory-test bit, W34
//     power-down, W35..W39 phase.
#ifndef DDSVFO_DDS_AD9850_MODEL_H_
#define DDSVFO_DDS_AD9850_MODEL_H_

#include <cstdint>
#include <vector>

namespace ddsvfo {

class Ad9850Model {
 public:
  // `ad9851`: W32 is the multiplier rather than a factory-test bit.
  // `straps`: the levels of D2..D0 (bit 2 = D2).
  explicit Ad9850Model(bool ad9851 = false, std::uint8_t straps = 0b011)
      : ad9851_(ad9851), straps_(straps & 7) {}

  // One byte written to the port's data register; the chip sees byte XOR
  // `mask`: bit 0 DATA, bit 1 W_CLK, bit 2 FQ_UD. The first byte fed only
  // sets the line levels.
  void feed(std::uint8_t port_byte, std::uint8_t mask);
  void feed_all(const std::vector<std::uint8_t>& port_bytes, std::uint8_t mask);

  bool serial_mode() const { return serial_; }
  // The 40-bit words moved into the core, in order (serial mode only).
  const std::vector<std::uint64_t>& words() const { return words_; }
  // FQ_UD edges in serial mode after fewer than 40 bits.
  int partial_words() const { return partial_; }
  // Rising W_CLK edges in serial mode after the 40th bit, which are ignored.
  int extra_bits() const { return extra_; }
  // FQ_UD edges in parallel mode that did not enter serial mode.
  int parallel_updates() const { return parallel_updates_; }
  // Words moved into the core with a factory-test code (W33, or W32 on an
  // AD9850): the data sheet's warning that these stop the chip.
  int test_codes() const { return test_codes_; }
  // Rising W_CLK or FQ_UD edges in the same write as a change of DATA, and
  // FQ_UD rising in the same write as W_CLK.
  int timing_violations() const { return violations_; }

  // The core: what the chip outputs.
  bool loaded() const { return !words_.empty(); }
  std::uint64_t core() const { return core_; }
  std::uint32_t tuning_word() const { return static_cast<std::uint32_t>(core_); }
  bool multiplier() const { return ad9851_ && ((core_ >> 32) & 1); }
  bool power_down() const { return (core_ >> 34) & 1; }
  int phase() const { return static_cast<int>((core_ >> 35) & 31); }
  // A signal on the output.
  bool running() const { return serial_ && loaded() && !power_down() && test_codes_ == 0; }

 private:
  bool ad9851_;
  std::uint8_t straps_;
  bool have_lines_ = false;
  bool data_ = false, wclk_ = false, fqud_ = false;

  bool serial_ = false;
  std::uint8_t w0_ = 0;
  bool w0_loaded_ = false;
  std::uint64_t input_ = 0;
  int pointer_ = 0;
  std::uint64_t core_ = 0;

  std::vector<std::uint64_t> words_;
  int partial_ = 0;
  int extra_ = 0;
  int parallel_updates_ = 0;
  int test_codes_ = 0;
  int violations_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_AD9850_MODEL_H_
