// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chip_model.h"

#include "dds/line_driver.h"

namespace ddsvfo {

// Each byte is compared with the levels kept from the previous one, so one write can carry several
// edges; the levels are saved last, once the edge tests have used them.
void ChipModel::feed(std::uint8_t port_byte, std::uint8_t mask) {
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
  const bool fsync_fell = fsync_ && !fsync;
  const bool fsync_rose = !fsync_ && fsync;
  if (sclk_fell && (sdata != sdata_ || fsync != fsync_)) ++violations_;

  if (fsync_fell) {
    // An SCLK fall in the same write as the FSYNC fall opens the frame but shifts no bit, so a
    // 16-bit word begun that way counts 15 edges and is dropped.
    in_frame_ = true;
    edges_ = 0;
    shift_ = 0;
  } else if (sclk_fell && in_frame_ && !fsync) {
    shift_ = (shift_ << 1) | (sdata ? 1u : 0u);
    ++edges_;
  }
  if (fsync_rose && in_frame_) {
    in_frame_ = false;
    if (edges_ == 16) {
      take(static_cast<std::uint16_t>(shift_));
    } else {
      ++dropped_;
    }
  }
  sdata_ = sdata;
  sclk_ = sclk;
  fsync_ = fsync;
}

void ChipModel::feed_all(const std::vector<std::uint8_t>& port_bytes, std::uint8_t mask) {
  for (std::uint8_t b : port_bytes) feed(b, mask);
}

void ChipModel::take(std::uint16_t word) {
  words_.push_back(word);
  const int command = word >> 12;
  const int address = (word >> 8) & 0x0F;
  const auto data = static_cast<std::uint8_t>(word & 0xFF);
  // The low byte is what an earlier word left in the one defer register: 0x3699 followed by 0x25EE
  // gives 0xEE99.
  const std::uint16_t sixteen = static_cast<std::uint16_t>((data << 8) | defer_);
  switch (command) {
    case 0x1:
    case 0x3:
      defer_ = data;
      break;
    case 0x2:
      if (address < 8) {
        const int reg = (address >> 2) & 1;
        const int shift = (address & 2) ? 16 : 0;
        // The other half keeps its bits: address 7 gives reg 1 and shift 16, so only bits 16-31 of
        // FREQ1 change.
        freq_[reg] = (freq_[reg] & ~(0xFFFFu << shift)) | (std::uint32_t{sixteen} << shift);
      }
      break;
    case 0x0:
      if (address >= 8) {
        // Address 11 gives 5 & 3 = 1, PHASE1; the top four of the sixteen bits are discarded.
        phase_[(address >> 1) & 3] = static_cast<std::uint16_t>(sixteen & 0x0FFF);
      }
      break;
    case 0x4:
      psel_bits_ = (word >> 9) & 3;
      break;
    case 0x5:
      fselect_bit_ = (word >> 11) & 1;
      break;
    case 0x6:
      psel_bits_ = (word >> 9) & 3;
      fselect_bit_ = (word >> 11) & 1;
      break;
    case 0x7:  // no such command
      break;
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
      sync_ = (word >> 13) & 1;
      selsrc_ = (word >> 12) & 1;
      break;
    default:  // 0xC..0xF
      sleep_ = (word >> 13) & 1;
      reset_ = (word >> 12) & 1;
      if ((word >> 11) & 1) {
        sync_ = false;
        selsrc_ = false;
        ++clears_;
      }
      break;
  }
  // Recorded after the switch, so the step shows the word's own effect: with SELSRC set, 0x5800 is
  // logged with FREQ1 already on the output.
  history_.push_back(Step{word, output_register(), output_word(), sleep_});
}

}  // namespace ddsvfo
