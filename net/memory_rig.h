// SPDX-License-Identifier: GPL-3.0-or-later
// A RigState held in plain fields, for the protocol's and the server's tests,
// the fuzz target and the harness the real rigctl client talks to. It
// counts the sets so that a test can tell an event from a read.
#ifndef DDSVFO_NET_MEMORY_RIG_H_
#define DDSVFO_NET_MEMORY_RIG_H_

#include <cstdint>
#include <string>

#include "core/settings.h"
#include "net/rig_state.h"

namespace ddsvfo {

class MemoryRig : public RigState {
 public:
  // VFO A selected, every VFO at 7074000 Hz with a range up to 60 MHz,
  // USB 2400, the keyboard in control.
  MemoryRig();

  int selected_vfo() const override { return selected; }
  std::int64_t frequency_hz(int vfo) const override { return frequency[vfo]; }
  std::int64_t highest_frequency_hz(int vfo) const override { return highest[vfo]; }
  bool output_fits(int vfo, std::int64_t hz) const override { return hz >= lowest_fitting[vfo]; }
  bool external_selection() const override { return external; }
  bool modal() const override { return is_modal; }
  RigMode mode(int vfo) const override { return modes[vfo]; }
  bool split() const override { return is_split; }
  int tx_vfo() const override { return transmit_vfo; }
  bool ptt() const override { return keyed; }
  std::int64_t tuning_step_hz() const override { return step_hz; }
  std::string info() const override { return "ddsvfo test"; }

  void set_frequency_hz(int vfo, std::int64_t hz) override;
  void select_vfo(int vfo) override;
  void set_mode(int vfo, const RigMode& m) override;
  void set_split(bool on, int vfo) override;
  void set_ptt(bool on) override;

  int selected = 0;
  std::int64_t frequency[kVfoCount];
  std::int64_t highest[kVfoCount];
  // Below it the output is one the DDS cannot make (a negative offset times
  // a large multiplier takes it below minus the ceiling).
  std::int64_t lowest_fitting[kVfoCount] = {};
  bool external = false;
  bool is_modal = false;
  RigMode modes[kVfoCount];
  bool is_split = false;
  int transmit_vfo = 0;
  bool keyed = false;
  std::int64_t step_hz = 1;
  int sets = 0;  // calls of the set functions
};

}  // namespace ddsvfo

#endif  // DDSVFO_NET_MEMORY_RIG_H_
