// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/station.h"

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {

namespace {

// 1/2: integer bit alone, exponent -1.
constexpr Extended kHalf = Extended::from_bits({0x8000000000000000u, 16383 - 1});

template <typename Inputs>
bool same_inputs(const Inputs& a, const Inputs& b) {
  return a.frequency == b.frequency && same_bits(a.offset, b.offset) &&
         same_bits(a.multiplier, b.multiplier) && same_bits(a.derived, b.derived);
}

// REQUIRES: compute() reads nothing but what `inputs` holds.
template <typename Remembered, typename Inputs, typename Compute>
auto& remembered(Remembered& last, const Inputs& inputs, Compute compute) {
  if (!last.filled || !same_inputs(last.inputs, inputs)) last = {true, inputs, compute()};
  return last.result;
}

}  // namespace

void Station::install_defaults() {
  settings = default_settings();
  defaults_installed = true;
}

bool Station::within_ceiling(int vfo, std::int32_t f) const {
  const Extended output = (Extended(f) + settings.offset[vfo]) * settings.multiplier[vfo];
  return !(output > output_ceiling_);
}

std::int32_t Station::clamp_bound(int vfo) const {
  // Within the ranges the prompts keep the result always fits; a damaged
  // record must still not reach undefined behaviour, so the truncation holds
  // anything beyond at the nearest end (NaN gives 0).
  return truncate_to_int32(output_ceiling_ / settings.multiplier[vfo] - settings.offset[vfo]);
}

void Station::update_derived_values() {
  tuning_scale_ = full_scale() / settings.dds_clock;
  output_ceiling_ = settings.dds_clock / Extended(2) - Extended(1);
  chip_high_ = output_ceiling_ + kHalf;
  chip_low_ = Extended(0) - chip_high_;
}

const Station::CeilingBound& Station::ceiling_bound(int vfo) const {
  Remembered<CeilingBound>& last = last_bound_[vfo];
  const Inputs inputs{0, settings.offset[vfo], settings.multiplier[vfo], output_ceiling_};
  if (last.filled && same_inputs(last.inputs, inputs)) return last.result;
  CeilingBound bound;
  const Extended& m = settings.multiplier[vfo];
  bound.monotonic = settings.offset[vfo].is_finite() && m.is_finite() && m > Extended(0) &&
                    !output_ceiling_.is_nan();
  bound.clamp_bound = clamp_bound(vfo);
  if (within_ceiling(vfo, 0)) {
    // Halving the int32 range, 31 outputs: with a positive multiplier, as
    // its range keeps it, each rounded operation is monotonic.
    std::int32_t low = 0, high = INT32_MAX;
    while (low < high) {
      const std::int32_t middle = low + (high - low) / 2 + 1;
      if (within_ceiling(vfo, middle)) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    bound.highest_within = low;
  }
  last = {true, inputs, bound};
  return last.result;
}

void Station::clamp_frequencies() {
  for (int i = 0; i < kVfoCount; ++i) {
    std::int32_t& f = settings.frequency[i];
    if (f < 0) {
      f = 0;
      continue;
    }
    const CeilingBound& bound = ceiling_bound(i);
    if (bound.monotonic) {
      if (f > bound.highest_within) f = bound.clamp_bound;
    } else if (!within_ceiling(i, f)) {
      f = bound.clamp_bound;
    }
  }
}

std::int32_t Station::highest_kept_frequency(int vfo) const {
  // Above the frequencies within the ceiling the clamp keeps only its own
  // bound, which may lie one hertz higher after the rounding of the division.
  const CeilingBound& bound = ceiling_bound(vfo);
  std::int32_t highest = bound.highest_within;
  if (highest < INT32_MAX && bound.clamp_bound == highest + 1) ++highest;
  return highest;
}

Extended Station::output_at(int vfo, std::int32_t hz) const {
  return (Extended(hz) + settings.offset[vfo]) * settings.multiplier[vfo];
}

bool Station::within_chip(Extended output) const { return output < chip_high_ && output > chip_low_; }

SelectedOutput Station::selected_output() const {
  const int s = on_air_vfo();
  OutputAndWord& result = remembered(
      last_output_[s], Inputs{settings.frequency[s], settings.offset[s], settings.multiplier[s], tuning_scale_},
      [this, s] {
        const Extended output = output_at(s, settings.frequency[s]);
        // A word beyond the signed 32-bit range is reduced modulo 2^32, the
        // same two's-complement rule that sends a negative word; such an
        // output does not fit, and its word is never sent.
        return OutputAndWord{output, round_to_word(output * tuning_scale_), within_chip(output),
                             chip_high_};
      });
  // The word's inputs leave the limits open: the same clock over 2^28 and
  // its sixteenth over 2^32 tune alike but have other ceilings.
  if (!same_bits(result.fits_below, chip_high_)) {
    result.fits = within_chip(result.output);
    result.fits_below = chip_high_;
  }
  return {result.output, result.fits, result.word};
}

std::int32_t Station::compute_tuning_word() const { return selected_output().word; }

bool Station::output_fits(int vfo, std::int32_t hz) const { return within_chip(output_at(vfo, hz)); }

bool Station::vfo_can_tune(int vfo) const {
  const CeilingBound& bound = ceiling_bound(vfo);
  return bound.highest_within >= 0 || bound.clamp_bound == 0;
}

}  // namespace ddsvfo
