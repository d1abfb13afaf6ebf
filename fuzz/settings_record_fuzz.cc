// SPDX-License-Identifier: GPL-3.0-or-later
// A settings record from arbitrary bytes, checked as a load checks it, then
// put through a pass of the tuning model: no undefined behaviour, no field
// left outside its range, and a second check finds nothing to repair.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/settings.h"
#include "core/settings_image.h"
#include "core/station.h"
#include "store/settings_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ddsvfo;
  SettingsImage image{};
  std::copy_n(data, std::min<std::size_t>(size, image.size()), image.begin());
  VfoSettings record = decode_settings(image);
  (void)replace_out_of_model_values(record);
  if (replace_out_of_model_values(record)) std::abort();
  if (record.port_number < 1 || record.port_number > 3 || record.selected_vfo > 3) std::abort();

  Station station;
  station.settings = record;
  station.update_derived_values();
  for (int pass = 0; pass < 3; ++pass) {
    station.clamp_frequencies();
    for (int vfo = 0; vfo < kVfoCount; ++vfo) {
      station.settings.selected_vfo = static_cast<std::uint8_t>(vfo);
      (void)station.compute_tuning_word();
    }
  }
  (void)encode_settings(station.settings);
  return 0;
}
