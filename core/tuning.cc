#include "core/tuning.h"

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {

namespace {

// 2^32: integer bit alone, exponent 32.
constexpr Extended kTwoTo32 = Extended::from_bits({0x8000000000000000u, 16383 + 32});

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
struct Remembered {
  bool filled = false;
  Inputs inputs{};
  std::int32_t result = 0;
};

Remembered last_clamp[kVfoCount];
Remembered last_word[kVfoCount];

// REQUIRES: compute() reads nothing but what `inputs` holds.
template <typename Compute>
std::int32_t remembered(Remembered& last, const Inputs& inputs, Compute compute) {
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

std::int32_t compute_tuning_word() {
  const int s = settings.selected_vfo;
  return remembered(
      last_word[s], {settings.frequency[s], settings.offset[s], settings.multiplier[s], tuning_scale},
      [s] {
        Extended word = Extended(settings.frequency[s]) + settings.offset[s];
        word = word * settings.multiplier[s];
        word = word * tuning_scale;
        // A word beyond the signed 32-bit range (an output at or beyond half
        // the clock, reachable with a large negative offset times a large
        // multiplier) is reduced modulo 2^32, the same two's-complement rule
        // that sends a negative word.
        return round_to_word(word);
      });
}

}  // namespace ddsvfo
