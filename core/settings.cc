#include "core/settings.h"

namespace ddsvfo {

VfoSettings settings = {};
bool defaults_installed = false;
long double tuning_scale = 0.0L;
long double output_ceiling = 0.0L;

VfoSettings default_settings() {
  VfoSettings s{};
  s.frequency[0] = 0;
  s.frequency[1] = 135'700;
  s.frequency[2] = 136'500;
  s.frequency[3] = 137'000;
  for (int i = 0; i < kVfoCount; ++i) {
    s.multiplier[i] = 1.0L;
    s.offset[i] = 0.0L;
  }
  s.dds_clock = 25'000'000.0L;
  s.slowdown = 1000;
  s.inversion_mask = 0xFF;
  s.port_number = 2;
  s.selected_vfo = 0;
  s.external_select = false;
  return s;
}

void install_defaults() {
  settings = default_settings();
  defaults_installed = true;
}

}  // namespace ddsvfo
