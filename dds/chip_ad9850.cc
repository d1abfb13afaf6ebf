// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chip_ad9850.h"

namespace ddsvfo::ad9850 {

std::uint64_t serial_word(std::uint32_t tuning_word, bool multiplier, bool power_down) {
  return std::uint64_t{tuning_word} | (multiplier ? kMultiplier : 0) | (power_down ? kPowerDown : 0);
}

}  // namespace ddsvfo::ad9850
