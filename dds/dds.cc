#include "dds/dds.h"

#include "core/settings.h"
#include "core/tuning.h"
#include "dds/line_driver.h"
#include "port/port_io.h"

namespace ddsvfo {

bool freq1_active = false;
bool chip_asleep = false;

namespace {
std::string g_port_problem;

constexpr std::uint16_t kSleepWord = 0xE000;  // SLEEP
constexpr std::uint16_t kAwakeWord = 0xC000;  // SLEEP, RESET, CLR cleared
}  // namespace

void dds_send_word(std::uint16_t word) {
  port_clear_bits(kFsync);
  for (int bit = 15; bit >= 0; --bit) {
    if ((word >> bit) & 1) {
      port_set_bits(kSdata);
    } else {
      port_clear_bits(kSdata);
    }
    port_clear_bits(kSclk);
    port_set_bits(kSclk);
  }
  port_set_bits(kFsync);
}

void dds_load_frequency(std::int32_t tuning_word) {
  const auto bits = static_cast<std::uint32_t>(tuning_word);
  const auto b0 = static_cast<std::uint16_t>(bits & 0xFF);
  const auto b1 = static_cast<std::uint16_t>((bits >> 8) & 0xFF);
  const auto b2 = static_cast<std::uint16_t>((bits >> 16) & 0xFF);
  const auto b3 = static_cast<std::uint16_t>((bits >> 24) & 0xFF);
  // Awake, the chip makes the register on the output, which holds the last
  // word sent before the sleep, until the switch word below.
  if (chip_asleep) {
    dds_send_word(kAwakeWord);
    chip_asleep = false;
  }
  // The register on the output is never touched: the idle one is filled and
  // the switch to it is the last word, so the output never glitches.
  if (!freq1_active) {
    dds_send_word(0x3400 | b0);
    dds_send_word(0x2500 | b1);
    dds_send_word(0x3600 | b2);
    dds_send_word(0x2700 | b3);
    dds_send_word(0x5800);
    freq1_active = true;
  } else {
    dds_send_word(0x3000 | b0);
    dds_send_word(0x2100 | b1);
    dds_send_word(0x3200 | b2);
    dds_send_word(0x2300 | b3);
    dds_send_word(0x5000);
    freq1_active = false;
  }
  io_flush();
}

void dds_sleep() {
  dds_send_word(kSleepWord);
  chip_asleep = true;
  io_flush();
}

void dds_load_phase(std::uint16_t index, std::uint16_t value) {
  const auto address = static_cast<std::uint16_t>(index << 8);
  dds_send_word(static_cast<std::uint16_t>(address | 0x1800 | (value & 0xFF)));
  dds_send_word(static_cast<std::uint16_t>(address | 0x0800 | (value >> 8)));
}

void dds_initialise() {
  update_derived_values();
  io_set_slowdown(settings.slowdown);
  const Status selected = io_select_port(settings.port_number);
  g_port_problem = selected.ok() ? io_take_port_warning() : selected.message();

  port_clear_bits(0xFF);
  // FSYNC and SCLK rise together, so that SCLK is already high when the
  // first frame begins: the chip takes a word only after 16 falling edges,
  // and with SCLK low the reset word would get 15.
  port_set_bits(kFsync | kSclk);

  dds_send_word(0xF800);
  dds_send_word(0xB000);
  dds_send_word(kAwakeWord);
  chip_asleep = false;
  dds_load_phase(0, 0);
  dds_load_phase(1, 1024);
  dds_load_phase(2, 2048);
  dds_load_phase(3, 3072);
  io_flush();
}

const std::string& dds_port_problem() { return g_port_problem; }

}  // namespace ddsvfo
