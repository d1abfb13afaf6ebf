// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/ad9850_model.h"

#include "dds/line_driver.h"

namespace ddsvfo {

// Tracks line levels from write to write and acts on rising edges: W_CLK gathers bits in input_,
// and FQ_UD copies them to core_. Until a suitable W0 has been latched and FQ_UD rises, clock
// edges only refresh w0_. Once serial_ is set, feed() never clears it.
void Ad9850Model::feed(std::uint8_t port_byte, std::uint8_t mask) {
  const auto lines = static_cast<std::uint8_t>(port_byte ^ mask);
  const bool data = lines & kSdata;
  const bool wclk = lines & kSclk;
  const bool fqud = lines & kFsync;
  if (!have_lines_) {
    have_lines_ = true;
    data_ = data;
    wclk_ = wclk;
    fqud_ = fqud;
    return;
  }
  const bool wclk_rose = !wclk_ && wclk;
  const bool fqud_rose = !fqud_ && fqud;
  if ((wclk_rose || fqud_rose) && data != data_) ++violations_;
  if (wclk_rose && fqud_rose) ++violations_;

  if (wclk_rose) {
    if (!serial_) {
      w0_ = static_cast<std::uint8_t>((data ? 0x80 : 0) | straps_);
      w0_loaded_ = true;
    } else if (pointer_ < 40) {
      const std::uint64_t bit = std::uint64_t{1} << pointer_;
      // Only the addressed bit changes, so sending 8 bits of 0xAB over 0x12345678 leaves
      // 0x123456AB.
      input_ = data ? (input_ | bit) : (input_ & ~bit);
      ++pointer_;
    } else {
      ++extra_;
    }
  }
  // Runs after the W_CLK step, so a bit clocked in the same write is included in the word moved.
  if (fqud_rose) {
    if (!serial_) {
      if (w0_loaded_ && (w0_ & 7) == 0b011) {
        serial_ = true;
      } else {
        ++parallel_updates_;
      }
      w0_loaded_ = false;
    } else {
      if (pointer_ < 40) ++partial_;
      core_ = input_;
      words_.push_back(core_);
      const bool w32 = (core_ >> 32) & 1, w33 = (core_ >> 33) & 1;
      if (w33 || (w32 && !ad9851_)) ++test_codes_;
    }
    pointer_ = 0;
  }
  data_ = data;
  wclk_ = wclk;
  fqud_ = fqud;
}

void Ad9850Model::feed_all(const std::vector<std::uint8_t>& port_bytes, std::uint8_t mask) {
  for (std::uint8_t b : port_bytes) feed(b, mask);
}

}  // namespace ddsvfo
