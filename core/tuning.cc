#include "core/tuning.h"

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {

namespace {

// 1/2: integer bit alone, exponent -1.
constexpr Extended kHalf = Extended::from_bits({0x8000000000000000u, 16383 - 1});

// Whether frequency `f` of VFO `vfo` gives an output within the ceiling.
bool within_ceiling(int vfo, std::int32_t f) {
  const Extended output = (Extended(f) + settings.offset[vfo]) * settings.multiplier[vfo];
  return !(output > output_ceiling);
}

// The frequency the clamp pulls a too high one down to.
std::int32_t clamp_bound(int vfo) {
  // Within the ranges the prompts keep the result always fits; a damaged
  // record must still not reach undefined behaviour, so the truncation holds
  // anything beyond at the nearest end (NaN gives 0).
  return truncate_to_int32(output_ceiling / settings.multiplier[vfo] - settings.offset[vfo]);
}

// What a VFO's clamp or tuning word is computed from: its three settings and
// the derived value the rule uses (output_ceiling or tuning_scale).
struct Inputs {
  std::int32_t frequency;
  Extended offset;
  Extended multiplier;
  Extended derived;
};

bool same_inputs(const Inputs& a, const Inputs& b) {
  return a.frequency == b.frequency && same_bits(a.offset, b.offset) &&
         same_bits(a.multiplier, b.multiplier) && same_bits(a.derived, b.derived);
}

// A result with the inputs it was computed from. An MPFR operation costs
// about 70 ns and a pass would repeat a dozen of them on inputs that did not
// change; the same bits give the same result, so keying by them cannot go
// stale, whichever path changed a setting.
template <typename Result = std::int32_t>
struct Remembered {
  bool filled = false;
  Inputs inputs{};
  Result result{};
};

// The output of the selected VFO with its word.
struct OutputAndWord {
  Extended output;
  std::int32_t word = 0;
};

Remembered<> last_clamp[kVfoCount];
Remembered<OutputAndWord> last_output[kVfoCount];
Remembered<> last_can_tune[kVfoCount];

// REQUIRES: compute() reads nothing but what `inputs` holds.
template <typename Result, typename Compute>
Result remembered(Remembered<Result>& last, const Inputs& inputs, Compute compute) {
  if (!last.filled || !same_inputs(last.inputs, inputs)) last = {true, inputs, compute()};
  return last.result;
}

}  // namespace

void update_derived_values() {
  tuning_scale = kTwoTo32 / settings.dds_clock;
  output_ceiling = settings.dds_clock / Extended(2) - Extended(1);
}

void clamp_frequencies() {
  for (int i = 0; i < kVfoCount; ++i) {
    std::int32_t& f = settings.frequency[i];
    if (f < 0) {
      f = 0;
      continue;
    }
    f = remembered(last_clamp[i], {f, settings.offset[i], settings.multiplier[i], output_ceiling},
                   [i, f] { return within_ceiling(i, f) ? f : clamp_bound(i); });
  }
}

std::int32_t highest_kept_frequency(int vfo) {
  // Each rounded operation is monotonic, and the multiplier is positive, so
  // the frequencies within the ceiling run from 0 up to one bound: found by
  // halving the int32 range. Above it the clamp keeps only its own bound,
  // which may lie one hertz higher after the rounding of the division.
  std::int32_t highest = -1;
  if (within_ceiling(vfo, 0)) {
    std::int32_t low = 0, high = INT32_MAX;
    while (low < high) {
      const std::int32_t middle = low + (high - low) / 2 + 1;
      if (within_ceiling(vfo, middle)) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    highest = low;
  }
  if (highest < INT32_MAX && clamp_bound(vfo) == highest + 1) ++highest;
  return highest;
}

namespace {

// The output of VFO `vfo` at `hz`.
Extended output_at(int vfo, std::int32_t hz) {
  return (Extended(hz) + settings.offset[vfo]) * settings.multiplier[vfo];
}

bool within_chip(Extended output) {
  const Extended limit = output_ceiling + kHalf;
  return output < limit && output > Extended(0) - limit;
}

}  // namespace

Transmit transmit;

int on_air_vfo() {
  return transmit.split && transmit.ptt ? transmit.tx_vfo : settings.selected_vfo;
}

SelectedOutput selected_output() {
  const int s = on_air_vfo();
  const OutputAndWord result = remembered(
      last_output[s], {settings.frequency[s], settings.offset[s], settings.multiplier[s], tuning_scale},
      [s] {
        const Extended output = output_at(s, settings.frequency[s]);
        // A word beyond the signed 32-bit range is reduced modulo 2^32, the
        // same two's-complement rule that sends a negative word; such an
        // output does not fit, and its word is never sent.
        return OutputAndWord{output, round_to_word(output * tuning_scale)};
      });
  return {result.output, within_chip(result.output), result.word};
}

std::int32_t compute_tuning_word() { return selected_output().word; }

bool output_fits(int vfo, std::int32_t hz) { return within_chip(output_at(vfo, hz)); }

bool vfo_can_tune(int vfo) {
  return remembered(last_can_tune[vfo], {0, settings.offset[vfo], settings.multiplier[vfo], output_ceiling},
                    [vfo] { return within_ceiling(vfo, 0) || clamp_bound(vfo) == 0 ? 1 : 0; }) != 0;
}

}  // namespace ddsvfo
