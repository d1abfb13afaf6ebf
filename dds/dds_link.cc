// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/dds_link.h"

#include "core/settings.h"
#include "core/station.h"
#include "dds/line_driver.h"
#include "port/port_io.h"

namespace ddsvfo {

// Sends words to the chip bit by bit and keeps the state that spans calls. Start-up, load and
// sleep go through the chip's row, which gets the link back as its argument, and each ends in one
// flush; send_word and load_phase leave flushing to the caller.
void DdsLink::send_word(std::uint16_t word) {
  lines_.clear_lines(kFsync);
  for (int bit = 15; bit >= 0; --bit) {
    if ((word >> bit) & 1) {
      lines_.set_lines(kSdata);
    } else {
      lines_.clear_lines(kSdata);
    }
    lines_.clear_lines(kSclk);
    lines_.set_lines(kSclk);
  }
  lines_.set_lines(kFsync);
}

void DdsLink::load_frequency(std::int32_t tuning_word) {
  if (chip_asleep_) {
    if (chip_.wake) chip_.wake(*this);
    chip_asleep_ = false;
  }
  chip_.load(*this, static_cast<std::uint32_t>(tuning_word));
  // Stored after the load, so during it last_word() still gives the previous word.
  last_word_ = static_cast<std::uint32_t>(tuning_word);
  port_.flush();
}

void DdsLink::sleep() {
  chip_.sleep(*this);
  chip_asleep_ = true;
  port_.flush();
}

void DdsLink::load_phase(std::uint16_t index, std::uint16_t value) {
  const auto address = static_cast<std::uint16_t>(index << 8);
  send_word(static_cast<std::uint16_t>(address | 0x1800 | (value & 0xFF)));
  send_word(static_cast<std::uint16_t>(address | 0x0800 | (value >> 8)));
}

void DdsLink::initialise() {
  station_.word_bits = chip_.word_bits;
  // Compares addresses, so a copy of the default row would get its label shown.
  station_.chip_label = &chip_ == &default_chip() ? std::string_view() : chip_.label;
  station_.update_derived_values();
  const VfoSettings& settings = station_.settings;
  port_.set_slowdown(settings.slowdown);
  const Status selected = port_.select_port(settings.port_number);
  // A failed selection is only noted; start-up still runs.
  port_problem_ = selected.ok() ? port_.take_port_warning() : selected.message();

  chip_.start_up(*this);
  chip_asleep_ = false;
  port_.flush();
}

}  // namespace ddsvfo
