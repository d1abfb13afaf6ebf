#include "core/tuning.h"

#include <cmath>

#include "core/settings.h"

namespace ddsvfo {

namespace {

constexpr long double kTwoTo32 = 4294967296.0L;

// Truncation toward zero into 32 bits. Within the ranges the prompts keep the
// value always fits; a damaged record must still not reach undefined
// behaviour, so anything beyond is held at the nearest end (NaN gives 0).
std::int32_t truncate_to_int32(long double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0L) return INT32_MAX;
  if (x <= -2147483648.0L) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

}  // namespace

void update_derived_values() {
  tuning_scale = kTwoTo32 / settings.dds_clock;
  output_ceiling = settings.dds_clock / 2.0L - 1.0L;
}

void clamp_frequencies() {
  for (int i = 0; i < kVfoCount; ++i) {
    std::int32_t& f = settings.frequency[i];
    if (f < 0) {
      f = 0;
      continue;
    }
    const long double output =
        (static_cast<long double>(f) + settings.offset[i]) * settings.multiplier[i];
    if (output > output_ceiling) {
      f = truncate_to_int32(output_ceiling / settings.multiplier[i] - settings.offset[i]);
    }
  }
}

std::int32_t compute_tuning_word() {
  const int s = settings.selected_vfo;
  long double word = static_cast<long double>(settings.frequency[s]) + settings.offset[s];
  word = word * settings.multiplier[s];
  word = word * tuning_scale;
  // The default rounding mode is to nearest, ties to even.
  word = std::nearbyint(word);
  // A word beyond the signed 32-bit range (an output at or beyond half the
  // clock, reachable with a large negative offset times a large multiplier)
  // is reduced modulo 2^32, the same two's-complement rule that sends a
  // negative word. fmod is exact, so the result is the word's low 32 bits.
  if (!std::isfinite(word)) return 0;
  const long double low = std::fmod(word, kTwoTo32);  // |low| < 2^32, exact
  const auto bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(low));
  return static_cast<std::int32_t>(bits);
}

}  // namespace ddsvfo
