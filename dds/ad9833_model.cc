// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/ad9833_model.h"

#include "dds/chip_ad9833.h"
#include "dds/line_driver.h"

namespace ddsvfo {

using namespace ad9833;

// Compares each write's line levels with those of the write before, shifts in a bit at each
// falling clock edge and applies every completed 16-bit word to the registers. feed() finds the
// edges and hands the word to take(), which updates the state that the accessors decode. Because
// the previous levels persist between calls, writes must be fed one at a time and in order.
void Ad9833Model::feed(std::uint8_t port_byte, std::uint8_t mask) {
  const auto lines = static_cast<std::uint8_t>(port_byte ^ mask);
  const bool sdata = lines & kSdata;
  const bool sclk = lines & kSclk;
  const bool fsync = lines & kFsync;
  if (!have_lines_) {
    have_lines_ = true;
    sdata_ = sdata;
    sclk_ = sclk;
    fsync_ = fsync;
    return;
  }
  const bool sclk_fell = sclk_ && !sclk;
  if (sclk_fell && (sdata != sdata_ || fsync != fsync_)) ++violations_;

  if (fsync_ && !fsync) {
    in_transfer_ = true;
    edges_ = 0;
    shift_ = 0;
    // SCLK as it was before this write: a falling edge in the same write
    // is already counted as a violation.
    if (!sclk_) ++sclk_low_at_start_;
  } else if (sclk_fell && in_transfer_ && !fsync) {
    shift_ = static_cast<std::uint16_t>((shift_ << 1) | (sdata ? 1u : 0u));
    if (++edges_ == 16) {
      edges_ = 0;
      take(shift_);
    }
  }
  if (!fsync_ && fsync && in_transfer_) {
    in_transfer_ = false;
    // edges_ returns to zero after each full word, so a remainder means an unfinished one: 24 bits
    // give one word and one drop.
    if (edges_ != 0) ++dropped_;
  }
  sdata_ = sdata;
  sclk_ = sclk;
  fsync_ = fsync;
}

void Ad9833Model::feed_all(const std::vector<std::uint8_t>& port_bytes, std::uint8_t mask) {
  for (std::uint8_t b : port_bytes) feed(b, mask);
}

bool Ad9833Model::pins_select() const { return has_select_pins_ && (control_ & kPinSw); }

// The FS, PS and RESET pins of an AD9834/AD9838 board are tied low.
int Ad9833Model::output_register() const {
  return pins_select() ? 0 : ((control_ & kFselect) ? 1 : 0);
}
int Ad9833Model::phase_register() const {
  return pins_select() ? 0 : ((control_ & kPselect) ? 1 : 0);
}
bool Ad9833Model::reset() const { return !pins_select() && (control_ & kReset); }
bool Ad9833Model::sleep1() const { return control_ & kSleep1; }
bool Ad9833Model::sleep12() const { return control_ & kSleep12; }

void Ad9833Model::take(std::uint16_t word) {
  words_.push_back(word);
  const int kind = word >> 14;
  const std::uint32_t fourteen = word & 0x3FFF;
  if (kind == 0) {
    control_ = word;
  } else if (kind == 3) {
    phase_[(word >> 13) & 1] = static_cast<std::uint16_t>(word & 0x0FFF);
  } else {
    const int reg = kind == 2 ? 1 : 0;
    std::uint32_t& f = freq_[reg];
    if (control_ & kB28) {
      if (!pair_open_) {
        pair_open_ = true;
        pair_register_ = reg;
        pair_lsbs_ = fourteen;
      } else {
        pair_open_ = false;
        if (pair_register_ != reg) ++split_pairs_;
        // The register changes only with the second word, whose address decides the destination.
        // For 0x4DEF then 0x42AF, 0x2AF << 14 | 0xDEF gives 0xABCDEF in FREQ0.
        f = (fourteen << 14) | pair_lsbs_;
      }
    } else if (control_ & kHlb) {
      f = (fourteen << 14) | (f & 0x3FFF);
    } else {
      f = (f & ~0x3FFFu) | fourteen;
    }
  }
  // Recorded after the registers change, so each step shows the effect of its own word.
  history_.push_back(Step{word, running(), output_register(), output_word()});
}

}  // namespace ddsvfo
