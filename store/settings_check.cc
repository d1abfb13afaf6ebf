// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_check.h"

#include "base/extended.h"
#include "core/setting_ranges.h"

namespace ddsvfo {

namespace {

// Reads only the bits until they are known to be a finite number, so that no
// pattern in a file can raise an invalid-operand fault.
bool in_range(Extended value, const SettingRange& range) {
  return value.is_finite() && range.holds(value);
}

// Replaces `field` by `fallback` unless `valid`; tells whether it did.
template <typename T>
bool keep_or_replace(T& field, bool valid, T fallback) {
  if (valid) return false;
  field = fallback;
  return true;
}

}  // namespace

bool replace_out_of_model_values(VfoSettings& record) {
  const VfoSettings defaults = default_settings();
  bool replaced = false;
  for (int i = 0; i < kVfoCount; ++i) {
    replaced |= keep_or_replace(record.multiplier[i],
                                in_range(record.multiplier[i], kMultiplierRange),
                                defaults.multiplier[i]);
    replaced |= keep_or_replace(record.offset[i],
                                in_range(record.offset[i], kOffsetRange),
                                defaults.offset[i]);
  }
  replaced |= keep_or_replace(record.dds_clock, in_range(record.dds_clock, kDdsClockRange),
                              defaults.dds_clock);
  replaced |= keep_or_replace(record.port_number,
                              record.port_number >= 1 && record.port_number <= 3,
                              defaults.port_number);
  replaced |= keep_or_replace(record.selected_vfo, record.selected_vfo < kVfoCount,
                              defaults.selected_vfo);
  return replaced;
}

}  // namespace ddsvfo
