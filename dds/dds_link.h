// SPDX-License-Identifier: GPL-3.0-or-later
// The link to the DDS chip over the three data lines of the line driver:
// the chip of the table in dds/chips.h makes the start-up, the loads and the
// sleep. The default chip, the AD9832/AD9835, takes write-only 16-bit
// control words, MSB first, one word per FSYNC frame, SDATA on each falling
// edge of SCLK:
//
//   word              meaning
//   0xF800            SLEEP, RESET, CLR set
//   0xB000            SYNC and SELSRC set: registers chosen by control words
//   0xC000            SLEEP, RESET, CLR cleared
//   0xE000            SLEEP set, RESET and CLR cleared: the chip powers down
//                     its DAC and clocks, the output stops; the registers
//                     keep their contents
//   0x3000|b, 0x3200|b  b0, b2 into the defer register (FREQ0 addresses 0, 2)
//   0x2100|b, 0x2300|b  b1, b3 with the deferred byte into FREQ0 bits 0-15, 16-31
//   0x3400|b, 0x3600|b  b0, b2 into the defer register (FREQ1 addresses 4, 6)
//   0x2500|b, 0x2700|b  b1, b3 with the deferred byte into FREQ1 bits 0-15, 16-31
//   0x5000, 0x5800    output from FREQ0, FREQ1
//   0x1800|(i<<8)|lo  phase low byte into the defer register
//   0x0800|(i<<8)|hi  phase high byte with the deferred one into PHASEi
#ifndef DDSVFO_DDS_DDS_LINK_H_
#define DDSVFO_DDS_DDS_LINK_H_

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "core/station.h"
#include "dds/chips.h"
#include "dds/line_driver.h"
#include "port/port_io.h"

namespace ddsvfo {

// Port writes of one framed word: FSYNC low, 16 bits of three writes each
// (data, SCLK low, SCLK high), FSYNC high.
inline constexpr int kWritesPerWord = 1 + 16 * 3 + 1;
// Port writes of one frequency load of an awake chip: the four bytes in four
// words, then the switch.
inline constexpr int kWritesPerLoad = 5 * kWritesPerWord;

// The link to one chip: its line driver, the register on the output, and
// what its last initialisation learnt about the port. Reads the station's
// settings (clock, port number, mask, slow-down) and updates its derived
// values at every initialisation.
class DdsLink {
 public:
  // All three must outlive the link. The chip's sequences make the
  // start-up, the loads and the sleep; the comments below give the
  // AD9832's, the default chip's (dds/chips.h lists the others).
  DdsLink(Station& station, PortIo& port, const Chip& chip = default_chip())
      : station_(station), port_(port), lines_(port, station.settings), chip_(chip) {}
  DdsLink(const DdsLink&) = delete;
  DdsLink& operator=(const DdsLink&) = delete;

  // One framed word: kWritesPerWord (50) port writes.
  void send_word(std::uint16_t word);

  // The ping-pong load: the four bytes of `tuning_word` into the register
  // that is not on the output, then the switch to it. The first load of a
  // link goes to FREQ1. kWritesPerLoad (250) port writes; a chip that
  // sleep() put to sleep is woken first (0xC000), so that it takes the words
  // and then makes the new output.
  void load_frequency(std::int32_t tuning_word);

  // Stops the output with the chip's own sleep control: 0xE000, SLEEP set.
  // For an output the chip cannot make, instead of a load; sent again on
  // every such pass, since a re-initialisation wakes the chip. 50 port writes.
  void sleep();

  // PHASE`index` (0..3) := `value`, in two words that both address 8 + index.
  void load_phase(std::uint16_t index, std::uint16_t value);

  // Re-evaluates the station's derived values from its settings, selects
  // printer port settings.port_number, then resets and configures the chip:
  // latch 0, latch FSYNC|SCLK, 0xF800, 0xB000, 0xC000, and phases 0, 1024,
  // 2048, 3072. Loads no frequency; leaves the chip awake.
  // REQUIRES: 1 <= settings.port_number <= 3 (the settings file's load
  // repairs any other number).
  void initialise();

  // Stores `value` in `field` of the station's settings, a setting the
  // chip's set-up depends on (the DDS clock, the port number, the inversion
  // mask or the slow-down), and initialises again at once, so that the
  // derived values, the port and the chip follow the change.
  template <typename T>
  void store_and_reinitialise(T VfoSettings::*field, T value) {
    station_.settings.*field = value;
    initialise();
  }

  // True when the last frequency load went to FREQ1 and selected it.
  // Starts false; only load_frequency changes it (through the chip's load),
  // so the alternation runs on across re-initialisations.
  bool freq1_active() const { return freq1_active_; }
  // For the load of a chip with two frequency registers.
  void set_freq1_active(bool on) { freq1_active_ = on; }

  // The tuning word of the last load (0 before the first), which the sleep
  // of a chip with one register sends again with its power-down bit.
  std::uint32_t last_word() const { return last_word_; }

  const Chip& chip() const { return chip_; }

  // True from sleep() to the next load or initialisation, which wake the
  // chip. Starts false.
  bool chip_asleep() const { return chip_asleep_; }

  // What the last initialise learnt about reaching its port: "" when it
  // could without a warning, else one line for the operator (why not, or
  // the backend's warning about the port it reached).
  const std::string& port_problem() const { return port_problem_; }

  LineDriver& lines() { return lines_; }
  const LineDriver& lines() const { return lines_; }

 private:
  Station& station_;
  PortIo& port_;
  LineDriver lines_;
  const Chip& chip_;
  bool freq1_active_ = false;
  std::uint32_t last_word_ = 0;
  bool chip_asleep_ = false;
  std::string port_problem_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_DDS_LINK_H_
