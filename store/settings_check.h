// SPDX-License-Identifier: GPL-3.0-or-later
// The check of a record read from a settings file. The keys and prompts keep
// every field inside its range, so a value outside it can only come from a
// damaged or foreign file; such a value must not reach the tuning arithmetic
// (a floating-point fault, a division by zero) or index outside the port
// table or the four VFOs.
#ifndef DDSVFO_STORE_SETTINGS_CHECK_H_
#define DDSVFO_STORE_SETTINGS_CHECK_H_

#include "core/settings.h"

namespace ddsvfo {

// Replaces by its default every field outside its range: a multiplier, an
// offset or a dds_clock outside the range its prompt keeps
// (core/setting_ranges.h, bounds inclusive) or not a finite number the x87
// computes with (NaN, infinity, unnormal, pseudo-NaN, pseudo-infinity), a
// port_number outside 1..3, a selected_vfo above 3. Other fields are kept,
// frequencies included.
// Returns true when any field was replaced. No arithmetic is done on a value
// before its bits have been found valid.
[[nodiscard]] bool replace_out_of_model_values(VfoSettings& record);

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_SETTINGS_CHECK_H_
