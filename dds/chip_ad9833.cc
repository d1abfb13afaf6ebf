// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chip_ad9833.h"

namespace ddsvfo::ad9833 {

namespace {

std::uint16_t fselect(int output_register) { return (output_register & 1) ? kFselect : 0; }

}  // namespace

std::array<std::uint16_t, 8> start_up_words(int output_register) {
  return {static_cast<std::uint16_t>(kB28 | kReset),
          kFreq0, kFreq0, kFreq1, kFreq1,  // LSBs and MSBs of each, 0
          kPhase0, kPhase1,
          static_cast<std::uint16_t>(kB28 | fselect(output_register))};
}

std::array<std::uint16_t, 3> load_words(std::uint32_t tuning_word, int idle_register) {
  const std::uint16_t address = (idle_register & 1) ? kFreq1 : kFreq0;
  return {static_cast<std::uint16_t>(address | (tuning_word & 0x3FFF)),
          static_cast<std::uint16_t>(address | ((tuning_word >> 14) & 0x3FFF)),
          static_cast<std::uint16_t>(kB28 | fselect(idle_register))};
}

std::uint16_t sleep_word(int output_register) {
  return static_cast<std::uint16_t>(kB28 | fselect(output_register) | kSleep1 | kSleep12);
}

std::uint16_t wake_word(int output_register) {
  return static_cast<std::uint16_t>(kB28 | fselect(output_register));
}

}  // namespace ddsvfo::ad9833
