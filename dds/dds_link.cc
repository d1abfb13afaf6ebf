#include "dds/dds_link.h"

#include "core/settings.h"
#include "core/station.h"
#include "dds/line_driver.h"
#include "port/port_io.h"

namespace ddsvfo {

namespace {
constexpr std::uint16_t kSleepWord = 0xE000;  // SLEEP
constexpr std::uint16_t kAwakeWord = 0xC000;  // SLEEP, RESET, CLR cleared
}  // namespace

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
  const auto bits = static_cast<std::uint32_t>(tuning_word);
  const auto b0 = static_cast<std::uint16_t>(bits & 0xFF);
  const auto b1 = static_cast<std::uint16_t>((bits >> 8) & 0xFF);
  const auto b2 = static_cast<std::uint16_t>((bits >> 16) & 0xFF);
  const auto b3 = static_cast<std::uint16_t>((bits >> 24) & 0xFF);
  // Awake, the chip makes the register on the output, which holds the last
  // word sent before the sleep, until the switch word below.
  if (chip_asleep_) {
    send_word(kAwakeWord);
    chip_asleep_ = false;
  }
  // The register on the output is never touched: the idle one is filled and
  // the switch to it is the last word, so the output never glitches.
  if (!freq1_active_) {
    send_word(0x3400 | b0);
    send_word(0x2500 | b1);
    send_word(0x3600 | b2);
    send_word(0x2700 | b3);
    send_word(0x5800);
    freq1_active_ = true;
  } else {
    send_word(0x3000 | b0);
    send_word(0x2100 | b1);
    send_word(0x3200 | b2);
    send_word(0x2300 | b3);
    send_word(0x5000);
    freq1_active_ = false;
  }
  port_.flush();
}

void DdsLink::sleep() {
  send_word(kSleepWord);
  chip_asleep_ = true;
  port_.flush();
}

void DdsLink::load_phase(std::uint16_t index, std::uint16_t value) {
  const auto address = static_cast<std::uint16_t>(index << 8);
  send_word(static_cast<std::uint16_t>(address | 0x1800 | (value & 0xFF)));
  send_word(static_cast<std::uint16_t>(address | 0x0800 | (value >> 8)));
}

void DdsLink::initialise() {
  station_.update_derived_values();
  const VfoSettings& settings = station_.settings;
  port_.set_slowdown(settings.slowdown);
  const Status selected = port_.select_port(settings.port_number);
  port_problem_ = selected.ok() ? port_.take_port_warning() : selected.message();

  lines_.clear_lines(0xFF);
  // FSYNC and SCLK rise together, so that SCLK is already high when the
  // first frame begins: the chip takes a word only after 16 falling edges,
  // and with SCLK low the reset word would get 15.
  lines_.set_lines(kFsync | kSclk);

  send_word(0xF800);
  send_word(0xB000);
  send_word(kAwakeWord);
  chip_asleep_ = false;
  load_phase(0, 0);
  load_phase(1, 1024);
  load_phase(2, 2048);
  load_phase(3, 3072);
  port_.flush();
}

}  // namespace ddsvfo
