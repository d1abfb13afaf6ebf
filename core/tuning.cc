#include "core/tuning.h"

#include "base/extended.h"
#include "core/settings.h"

namespace ddsvfo {

namespace {

// 2^32: integer bit alone, exponent 32.
constexpr Extended kTwoTo32 = Extended::from_bits({0x8000000000000000u, 16383 + 32});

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
    const Extended output = (Extended(f) + settings.offset[i]) * settings.multiplier[i];
    if (output > output_ceiling) {
      // Within the ranges the prompts keep the result always fits; a damaged
      // record must still not reach undefined behaviour, so the truncation
      // holds anything beyond at the nearest end (NaN gives 0).
      f = truncate_to_int32(output_ceiling / settings.multiplier[i] - settings.offset[i]);
    }
  }
}

std::int32_t compute_tuning_word() {
  const int s = settings.selected_vfo;
  Extended word = Extended(settings.frequency[s]) + settings.offset[s];
  word = word * settings.multiplier[s];
  word = word * tuning_scale;
  // A word beyond the signed 32-bit range (an output at or beyond half the
  // clock, reachable with a large negative offset times a large multiplier)
  // is reduced modulo 2^32, the same two's-complement rule that sends a
  // negative word.
  return round_to_word(word);
}

}  // namespace ddsvfo
