// SPDX-License-Identifier: GPL-3.0-or-later
// A model of the AD9832/AD9835 serial interface and registers, for tests:
// it watches the three data lines as the chip sees them and decodes what the
// chip would do, so that tests assert on the chip's state rather than on the
// bytes the sender wrote. From the data sheet:
//   - FSYNC falling starts a frame; while FSYNC is low each falling edge of
//     SCLK shifts SDATA in, MSB first;
//   - FSYNC rising after exactly 16 falling edges takes the word; a frame
//     with any other count is dropped;
//   - bits 15..12 command, 11..8 address, 7..0 data:
//       0011 / 0001  8 bits into the defer register (frequency / phase)
//       0010         data:defer into the 16-bit half of FREQ0/FREQ1 that
//                    holds the address (0-3 FREQ0, 4-7 FREQ1; A1 picks the
//                    half: 0, 1 bits 0-15, 2, 3 bits 16-31)
//       0000         data:defer into the 12-bit PHASE register that holds
//                    the address (8, 9 PHASE0 ... 14, 15 PHASE3)
//       0100 / 0101 / 0110  PSEL bits 10..9 / FSELECT bit 11 / both
//       10xx         SYNC = bit 13, SELSRC = bit 12
//       11xx         SLEEP = bit 13, RESET = bit 12, CLR = bit 11 (CLR
//                    clears SYNC and SELSRC, then itself); while SLEEP is
//                    set the DAC and the clocks are powered down and there
//                    is no output, the registers keep their contents
//   - with SELSRC 1 the FSELECT and PSEL bits choose the registers on the
//     output, with SELSRC 0 the FSELECT and PSEL pins;
//   - a word with command 0111, or a load into an address of the other
//     register kind, is taken and changes nothing.
#ifndef DDSVFO_DDS_CHIP_MODEL_H_
#define DDSVFO_DDS_CHIP_MODEL_H_

#include <cstdint>
#include <vector>

namespace ddsvfo {

class ChipModel {
 public:
  // The chip's state after one word was taken.
  struct Step {
    std::uint16_t word;
    int output_register;       // FREQ register on the output, 0 or 1
    std::uint32_t output_word;  // its content
    bool sleep;                 // SLEEP set: no output at all
  };

  // One byte written to the port's data register; the chip sees byte XOR
  // `mask` (the inverting buffers undo the mask). The first byte fed only
  // sets the line levels: no edge comes from an unknown earlier state.
  void feed(std::uint8_t port_byte, std::uint8_t mask);
  void feed_all(const std::vector<std::uint8_t>& port_bytes, std::uint8_t mask);

  // Levels on the FSELECT and PSEL1:PSEL0 pins, used while SELSRC is 0.
  void set_select_pins(int fselect, int psel) {
    fselect_pin_ = fselect & 1;
    psel_pins_ = psel & 3;
  }

  const std::vector<std::uint16_t>& words() const { return words_; }
  const std::vector<Step>& history() const { return history_; }
  int words_taken() const { return static_cast<int>(words_.size()); }
  // Frames that ended with a count of falling SCLK edges other than 16.
  int dropped_frames() const { return dropped_; }
  // Falling SCLK edges in the same write as a change of SDATA or FSYNC: the
  // data sheet's set-up times are not met there.
  int timing_violations() const { return violations_; }

  std::uint32_t freq(int reg) const { return freq_[reg & 1]; }
  std::uint16_t phase(int reg) const { return phase_[reg & 3]; }
  int output_register() const { return selsrc_ ? fselect_bit_ : fselect_pin_; }
  std::uint32_t output_word() const { return freq_[output_register()]; }
  int phase_register() const { return selsrc_ ? psel_bits_ : psel_pins_; }

  // SLEEP set: the chip makes no output, whatever its registers hold.
  bool sleep() const { return sleep_; }
  bool reset() const { return reset_; }
  bool sync() const { return sync_; }
  bool selsrc() const { return selsrc_; }
  int clears() const { return clears_; }

 private:
  void take(std::uint16_t word);

  bool have_lines_ = false;
  bool sdata_ = false, sclk_ = false, fsync_ = false;
  bool in_frame_ = false;
  int edges_ = 0;
  std::uint32_t shift_ = 0;

  std::vector<std::uint16_t> words_;
  std::vector<Step> history_;
  int dropped_ = 0;
  int violations_ = 0;

  std::uint32_t freq_[2] = {0, 0};
  std::uint16_t phase_[4] = {0, 0, 0, 0};
  std::uint8_t defer_ = 0;
  int fselect_bit_ = 0, psel_bits_ = 0;
  int fselect_pin_ = 0, psel_pins_ = 0;
  bool sleep_ = false, reset_ = false, sync_ = false, selsrc_ = false;
  int clears_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_CHIP_MODEL_H_
