// The tuning model: the values derived from the DDS clock, the rule that
// keeps every VFO inside the range the DDS can produce, and the 32-bit tuning
// word of the selected VFO. The output of VFO i is
//   (frequency[i] + offset[i]) * multiplier[i]   Hz,
// and the DDS counts in units of dds_clock / 2^32. All arithmetic is in
// extended precision, one rounding (to nearest, ties to even) per operation,
// in the order written here. The clamp and the word remember their results
// with the exact bits of their inputs, so a pass computes only what changed.
#ifndef DDSVFO_CORE_TUNING_H_
#define DDSVFO_CORE_TUNING_H_

#include <cstdint>

#include "base/extended.h"

namespace ddsvfo {

// 2^32, the chip's phase accumulator full scale: the output is the tuning
// word times the DDS clock / 2^32. Integer bit alone, exponent 32.
inline constexpr Extended kTwoTo32 = Extended::from_bits({0x8000000000000000u, 16383 + 32});

// Sets tuning_scale := 2^32 / dds_clock, then output_ceiling :=
// dds_clock / 2 - 1, from the current settings.
void update_derived_values();

// For each VFO in turn: a negative frequency becomes 0 (and no upper test is
// made for it in this call); otherwise, if its output exceeds output_ceiling,
// the frequency becomes output_ceiling / multiplier - offset, truncated
// toward zero. Changes only settings.frequency.
void clamp_frequencies();

// The highest frequency of VFO `vfo` that clamp_frequencies leaves as it is,
// with every frequency from 0 up to it, at the current settings and derived
// values: what the operator may type for that VFO without the next pass
// changing it. -1 when the clamp changes even 0 (an offset that alone takes
// the output past the ceiling).
// REQUIRES: 0 <= vfo < 4; the VFO's multiplier is positive, as its range keeps it.
std::int32_t highest_kept_frequency(int vfo);

// Split and push-to-talk, for the run only: the settings file has no room
// for them, and a rig forgets them too. With split on, the selected VFO is
// the receive VFO and tx_vfo the transmit VFO; while PTT is keyed the DDS
// produces the transmit VFO's output.
struct Transmit {
  bool split = false;
  std::uint8_t tx_vfo = 0;  // 0..3
  bool ptt = false;         // only ever true with split on
};

// The split and PTT of this run.
extern Transmit transmit;

// The VFO whose output the DDS produces: transmit.tx_vfo while PTT is keyed
// with split on, otherwise settings.selected_vfo.
int on_air_vfo();

// The tuning word of on_air_vfo(): (frequency + offset) * multiplier *
// tuning_scale, rounded to nearest with ties to even.
// REQUIRES: clamp_frequencies has run since the last change of a frequency.
std::int32_t compute_tuning_word();

// The output of on_air_vfo() (the selected VFO unless PTT is keyed with
// split on) and whether the chip can make it. The chip can
// when the output, to the hertz, lies within output_ceiling either way:
// |output| < output_ceiling + 1/2. Its tuning word then always fits in 32
// bits (|word| < 2^31 - 2^31 / dds_clock); at half the clock or beyond, the
// word would wrap to another frequency, and below that the output comes
// too near the chip's own limit. A NaN output does not fit.
struct SelectedOutput {
  Extended output;      // (frequency + offset) * multiplier, Hz
  bool fits = false;
  std::int32_t word = 0;  // compute_tuning_word(); to be sent only when it fits
};
SelectedOutput selected_output();

// Whether frequency `hz` of VFO `vfo` gives an output the chip can make.
// REQUIRES: 0 <= vfo < 4.
bool output_fits(int vfo, std::int32_t hz);

// Whether VFO `vfo` has any frequency the clamp keeps
// (highest_kept_frequency(vfo) >= 0): false when its offset times its
// multiplier alone takes the output past the ceiling, so that the clamp
// keeps pulling the frequency below 0 and the next one sets it back to 0.
// REQUIRES: 0 <= vfo < 4; the VFO's multiplier is positive.
bool vfo_can_tune(int vfo);

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_TUNING_H_
