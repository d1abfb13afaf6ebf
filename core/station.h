// SPDX-License-Identifier: GPL-3.0-or-later
// A station: the settings record of one run, the values derived from it for
// tuning, and the tuning model over them. app/ creates one and hands it to
// whatever reads or changes the settings (the main loop, the DDS link, the
// screens, the settings file, network control); two stations in one process
// know nothing of each other.
//
// The tuning model: the output of VFO i is
//   (frequency[i] + offset[i]) * multiplier[i]   Hz,
// and the DDS counts in units of dds_clock / 2^word_bits (2^32 but for the
// AD9833 family's 28-bit registers). All arithmetic is in
// extended precision, one rounding (to nearest, ties to even) per operation,
// in the order written here. The clamp and the word remember their results
// with the exact bits of their inputs, so a pass computes only what changed.
#ifndef DDSVFO_CORE_STATION_H_
#define DDSVFO_CORE_STATION_H_

#include <cstdint>
#include <string_view>

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {

// Split and push-to-talk, for the run only: the settings file has no room
// for them, and a rig forgets them too. With split on, the selected VFO is
// the receive VFO and tx_vfo the transmit VFO; while PTT is keyed the DDS
// produces the transmit VFO's output.
struct Transmit {
  bool split = false;
  std::uint8_t tx_vfo = 0;  // 0..3
  bool ptt = false;         // only ever true with split on
};

// The output of on_air_vfo() (the selected VFO unless PTT is keyed with
// split on) and whether the chip can make it. The chip can when the output,
// to the hertz, lies within output_ceiling either way: |output| <
// output_ceiling + 1/2. Its tuning word then always fits in 32 bits (|word|
// < 2^31 - 2^31 / dds_clock); at half the clock or beyond, the word would
// wrap to another frequency, and below that the output comes too near the
// chip's own limit. A NaN output does not fit.
struct SelectedOutput {
  Extended output;        // (frequency + offset) * multiplier, Hz
  bool fits = false;
  std::int32_t word = 0;  // Station::compute_tuning_word(); sent only when it fits
};

class Station {
 public:
  // The record of this run; every field zero until it is loaded or the
  // defaults are installed. Read and written directly by its users.
  VfoSettings settings{};

  // Set by install_defaults (and by a load that had to repair the record),
  // never cleared: the start-up sequence pauses so that the operator can
  // read why the defaults were installed.
  bool defaults_installed = false;

  // The split and PTT of this run.
  Transmit transmit;

  // The chip's tuning word counts dds_clock / 2^word_bits (32, or 28 for
  // the AD9833 family); the DDS link sets it from its chip before every
  // update_derived_values.
  int word_bits = 32;
  // What the screen calls the chip: empty for the default AD9832, whose
  // screen has always named it only in its title.
  std::string_view chip_label;

  // 2^word_bits, exactly: the chip's phase accumulator full scale, so that
  // the output is the tuning word times dds_clock / full_scale().
  Extended full_scale() const {
    return Extended::from_bits({0x8000000000000000u, static_cast<std::uint16_t>(16383 + word_bits)});
  }

  // The VFO whose output the DDS produces: transmit.tx_vfo while PTT is
  // keyed with split on, otherwise settings.selected_vfo.
  int on_air_vfo() const {
    return transmit.split && transmit.ptt ? transmit.tx_vfo : settings.selected_vfo;
  }

  // Sets every field of `settings` to its default and sets
  // defaults_installed. Neither evaluates the derived values nor saves.
  void install_defaults();

  // Sets tuning_scale := 2^word_bits / dds_clock, then output_ceiling :=
  // dds_clock / 2 - 1, from the current settings. The DDS link calls it at
  // the start of every initialisation.
  void update_derived_values();
  // Tuning-word units per Hz, as the last update_derived_values left it.
  const Extended& tuning_scale() const { return tuning_scale_; }
  // Hz: the highest output allowed, as the last update_derived_values left it.
  const Extended& output_ceiling() const { return output_ceiling_; }

  // For each VFO in turn: a negative frequency becomes 0 (and no upper test
  // is made for it in this call); otherwise, if its output exceeds
  // output_ceiling, the frequency becomes output_ceiling / multiplier -
  // offset, truncated toward zero. Changes only settings.frequency.
  void clamp_frequencies();

  // The highest frequency of VFO `vfo` that clamp_frequencies leaves as it
  // is, with every frequency from 0 up to it, at the current settings and
  // derived values: what the operator may type for that VFO without the
  // next pass changing it. -1 when the clamp changes even 0 (an offset that
  // alone takes the output past the ceiling).
  // REQUIRES: 0 <= vfo < 4; the VFO's multiplier is positive, as its range keeps it.
  std::int32_t highest_kept_frequency(int vfo) const;

  // The tuning word of on_air_vfo(): (frequency + offset) * multiplier *
  // tuning_scale, rounded to nearest with ties to even.
  // REQUIRES: clamp_frequencies has run since the last change of a frequency.
  std::int32_t compute_tuning_word() const;

  // The output of on_air_vfo() and whether the chip can make it (see
  // SelectedOutput).
  SelectedOutput selected_output() const;

  // Whether frequency `hz` of VFO `vfo` gives an output the chip can make.
  // REQUIRES: 0 <= vfo < 4.
  bool output_fits(int vfo, std::int32_t hz) const;

  // Whether VFO `vfo` has any frequency the clamp keeps
  // (highest_kept_frequency(vfo) >= 0): false when its offset times its
  // multiplier alone takes the output past the ceiling, so that the clamp
  // keeps pulling the frequency below 0 and the next one sets it back to 0.
  // REQUIRES: 0 <= vfo < 4; the VFO's multiplier is positive.
  bool vfo_can_tune(int vfo) const;

 private:
  // What a VFO's clamp or tuning word is computed from: its three settings
  // and the derived value the rule uses (output_ceiling or tuning_scale).
  struct Inputs {
    std::int32_t frequency;
    Extended offset;
    Extended multiplier;
    Extended derived;
  };
  // A result with the inputs it was computed from. An MPFR operation costs
  // about 70 ns and a pass would repeat a dozen of them on inputs that did
  // not change; the same bits give the same result, so keying by them
  // cannot go stale, whichever path changed a setting.
  template <typename Result = std::int32_t>
  struct Remembered {
    bool filled = false;
    Inputs inputs{};
    Result result{};
  };
  // The output of the selected VFO with its word, and whether the chip can
  // make it with the limits `fits` was found for.
  struct OutputAndWord {
    Extended output;
    std::int32_t word = 0;
    bool fits = false;
    Extended fits_below{};  // chip_high_ then; the low limit is its negative
  };

  // What the ceiling leaves of a VFO's frequencies, from its offset,
  // multiplier and the ceiling alone. With a finite offset and a finite,
  // positive multiplier (`monotonic`) every rounded operation of the output
  // is monotonic in the frequency, so the frequencies from 0 within the
  // ceiling run up to one bound, `highest_within` (-1: not even 0), and the
  // clamp of a tuning step is an integer comparison. Any other record (a
  // damaged one) is clamped by computing each output.
  struct CeilingBound {
    bool monotonic = false;
    std::int32_t highest_within = -1;
    std::int32_t clamp_bound = 0;  // what a frequency above the ceiling becomes
  };

  // Whether frequency `f` of VFO `vfo` gives an output within the ceiling.
  bool within_ceiling(int vfo, std::int32_t f) const;
  // The frequency the clamp pulls a too high one down to.
  std::int32_t clamp_bound(int vfo) const;
  // The bound of VFO `vfo` at the current settings, remembered.
  const CeilingBound& ceiling_bound(int vfo) const;
  // The output of VFO `vfo` at `hz`.
  Extended output_at(int vfo, std::int32_t hz) const;
  // Whether the chip can make `output`.
  bool within_chip(Extended output) const;

  Extended tuning_scale_;
  Extended output_ceiling_;
  // The outputs the chip can make lie strictly between these:
  // -(output_ceiling + 1/2) and output_ceiling + 1/2.
  Extended chip_low_ = Extended::from_bits({0x8000000000000000u, 0x8000 | (16383 - 1)});
  Extended chip_high_ = Extended::from_bits({0x8000000000000000u, 16383 - 1});
  // Computing again gives the same results, so the const reads may fill
  // these.
  mutable Remembered<OutputAndWord> last_output_[kVfoCount];
  mutable Remembered<CeilingBound> last_bound_[kVfoCount];
};

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_STATION_H_
