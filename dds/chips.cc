// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/chips.h"

#include <array>

namespace ddsvfo {

namespace {

// One fixed table binds a chip's name to its word width and its family's functions, and DdsLink
// works through the row it is given. Rows live for the whole run, so a pointer or reference to one
// stays good. A row's address is also its identity, which DdsLink::initialise uses, and the first
// row is the default.
constexpr std::array<Chip, 9> kChips = {{
    {"ad9832", "AD9832", "AD9832: 32-bit word, 2 registers, 25 MHz", 32, false,
     ad9832::start_up, ad9832::load, ad9832::sleep, ad9832::wake},
    {"ad9835", "AD9835", "AD9835: as the AD9832, 50 MHz", 32, false, ad9832::start_up,
     ad9832::load, ad9832::sleep, ad9832::wake},
    {"ad9833", "AD9833", "AD9833: 28-bit word, 2 registers, 25 MHz", 28, false,
     ad9833::start_up, ad9833::load, ad9833::sleep, nullptr},
    {"ad9834", "AD9834", "AD9834: as the AD9833, PIN/SW = 0, 75 MHz", 28, false,
     ad9833::start_up, ad9833::load, ad9833::sleep, nullptr},
    {"ad9837", "AD9837", "AD9837: as the AD9833, 16 MHz", 28, false, ad9833::start_up,
     ad9833::load, ad9833::sleep, nullptr},
    {"ad9838", "AD9838", "AD9838: as the AD9834, 16 MHz", 28, false, ad9833::start_up,
     ad9833::load, ad9833::sleep, nullptr},
    {"ad9850", "AD9850", "AD9850 module: 40-bit serial word, 1 register, 125 MHz", 32,
     false, ad9850::start_up, ad9850::load, ad9850::sleep, nullptr},
    {"ad9851", "AD9851", "AD9851 module: as the AD9850, 180 MHz, 6x multiplier off", 32,
     false, ad9850::start_up, ad9850::load, ad9850::sleep, nullptr},
    {"ad9851x6", "AD9851 6x", "AD9851 module, 6x on: the clock is the 6x system clock", 32,
     true, ad9850::start_up, ad9850::load, ad9850::sleep, nullptr},
}};

}  // namespace

std::span<const Chip> chips() { return kChips; }

const Chip& default_chip() { return kChips.front(); }

// Compares whole names and respects case: "AD9833" finds nothing, and "ad9851" cannot match
// "ad9851x6". A miss gives null, which the caller must test before use.
const Chip* find_chip(std::string_view name) {
  for (const Chip& chip : kChips) {
    if (chip.name == name) return &chip;
  }
  return nullptr;
}

}  // namespace ddsvfo
