// SPDX-License-Identifier: GPL-3.0-or-later
// The DDS chips the link drives, one row each: a name for --chip, a line
// for --help, the width of the tuning word, and the chip's start-up, load,
// sleep and wake over the link's line driver. The sequences of one protocol
// family live in one file (chip_ad9832.cc, chip_ad9833.cc, chip_ad9850.cc).
//
//   --chip    family   word  registers  writes: start-up  retune  sleep
//   ad9832    AD9832    32       2                  552     250     50
//   ad9835    AD9832    32       2                  552     250     50
//   ad9833    AD9833    28       2                  401     150     50
//   ad9834    AD9833    28       2                  401     150     50
//   ad9837    AD9833    28       2                  401     150     50
//   ad9838    AD9833    28       2                  401     150     50
//   ad9850    AD9850    32       1                  127     122    122
//   ad9851    AD9850    32       1                  127     122    122
//   ad9851x6  AD9850    32       1                  127     122    122
#ifndef DDSVFO_DDS_CHIPS_H_
#define DDSVFO_DDS_CHIPS_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace ddsvfo {

class DdsLink;

struct Chip {
  std::string_view name;   // for --chip, "ad9833"
  std::string_view label;  // on the screen, "AD9833"
  std::string_view help;   // one line for --help and the manual page
  int word_bits;           // the tuning word counts dds_clock / 2^word_bits
  bool multiplier;         // the AD9851's 6x REFCLK multiplier on
  // After the link has selected its port: the line levels and words that
  // reset and configure the chip; it is awake after, and loads no frequency.
  void (*start_up)(DdsLink& link);
  // One retune to `tuning_word` (only its low word_bits count); on a chip
  // with two frequency registers the idle one, then the switch to it.
  void (*load)(DdsLink& link, std::uint32_t tuning_word);
  // Stops the output with the chip's own control; the registers stay.
  void (*sleep)(DdsLink& link);
  // Before the first load after a sleep; null where the load itself wakes
  // the chip.
  void (*wake)(DdsLink& link);
};

// Every chip, the default (ad9832) first.
std::span<const Chip> chips();
const Chip& default_chip();
// The chip called `name`, or null.
const Chip* find_chip(std::string_view name);

// The families' sequences, for the table.
namespace ad9832 {
void start_up(DdsLink& link);
void load(DdsLink& link, std::uint32_t tuning_word);
void sleep(DdsLink& link);
void wake(DdsLink& link);
}  // namespace ad9832
namespace ad9833 {
void start_up(DdsLink& link);
void load(DdsLink& link, std::uint32_t tuning_word);
void sleep(DdsLink& link);
}  // namespace ad9833
namespace ad9850 {
void start_up(DdsLink& link);
void load(DdsLink& link, std::uint32_t tuning_word);
void sleep(DdsLink& link);
}  // namespace ad9850

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_CHIPS_H_
