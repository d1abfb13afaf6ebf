// SPDX-License-Identifier: GPL-3.0-or-later
// What a network client sees of the VFO and may change: the selected VFO,
// the displayed frequency of each VFO and the range the clamp keeps for it,
// whether the select pins or a modal screen hold control, a mode and
// passband per VFO, and split with its push-to-talk. The program implements it over its settings record and
// screens; the tests use the in-memory one (net/memory_rig.h). VFOs are
// numbered 0..3 for A..D, frequencies are whole hertz.
#ifndef DDSVFO_NET_RIG_STATE_H_
#define DDSVFO_NET_RIG_STATE_H_

#include <cstdint>
#include <string>

#include "core/settings.h"

namespace ddsvfo {

// A mode by its Hamlib name ("USB", "PKTUSB") and a passband in Hz. The
// settings file has no room for them: they live in memory only.
struct RigMode {
  std::string name = "USB";
  std::int32_t passband_hz = 2400;

  bool operator==(const RigMode&) const = default;
};

// The lowest frequency the clamp keeps for every VFO (it turns a negative
// frequency into 0).
inline constexpr std::int64_t kLowestFrequencyHz = 0;

class RigState {
 public:
  virtual ~RigState() = default;

  // 0..kVfoCount-1.
  virtual int selected_vfo() const = 0;
  // The frequency of interest as displayed, before offset and multiplier.
  virtual std::int64_t frequency_hz(int vfo) const = 0;
  // The highest displayed frequency the clamp leaves unchanged for `vfo`;
  // below kLowestFrequencyHz when the clamp keeps none.
  virtual std::int64_t highest_frequency_hz(int vfo) const = 0;
  // Whether the DDS can make the output that displayed frequency `hz` gives
  // on `vfo`; a set to one it cannot make is refused as out of range, as one
  // above highest_frequency_hz is.
  // REQUIRES: kLowestFrequencyHz <= hz <= highest_frequency_hz(vfo).
  virtual bool output_fits(int vfo, std::int64_t hz) const = 0;
  // True while the printer-port status pins choose the VFO.
  virtual bool external_selection() const = 0;
  // True while a prompt, a help page or the start-up pause holds the screen.
  virtual bool modal() const = 0;
  virtual RigMode mode(int vfo) const = 0;
  // Split: the selected VFO receives and tx_vfo() transmits. PTT is keyed
  // only with split on; then the DDS produces the transmit VFO.
  virtual bool split() const = 0;
  virtual int tx_vfo() const = 0;
  virtual bool ptt() const = 0;
  // The size of the last tuning step, in Hz.
  virtual std::int64_t tuning_step_hz() const = 0;
  // The program's name and version, one line without its end.
  virtual std::string info() const = 0;

  // The sets, called only for an accepted command that changes the value,
  // and never while modal(). Each returns once the change has taken effect
  // (the program runs its full pass: clamp, redraw, tuning word, DDS load),
  // so a read that follows on the same line sees the result.
  // REQUIRES: kLowestFrequencyHz <= hz <= highest_frequency_hz(vfo), and
  // output_fits(vfo, hz).
  virtual void set_frequency_hz(int vfo, std::int64_t hz) = 0;
  // REQUIRES: !external_selection().
  virtual void select_vfo(int vfo) = 0;
  virtual void set_mode(int vfo, const RigMode& mode) = 0;
  // Split on or off, with its transmit VFO; turning it off while keyed
  // unkeys first.
  virtual void set_split(bool on, int tx_vfo) = 0;
  // Keys or unkeys: returns once the DDS produces the VFO now on the air.
  // Unkeying may also come while modal(): a client unkeys, or the client
  // that keyed is gone.
  // REQUIRES: split() when keying.
  virtual void set_ptt(bool on) = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_NET_RIG_STATE_H_
