// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/memory_rig.h"

namespace ddsvfo {

MemoryRig::MemoryRig() {
  for (int i = 0; i < kVfoCount; ++i) {
    frequency[i] = 7074000;
    highest[i] = 60000000;
  }
}

// Stores hz unchecked; the range and output_fits tests belong to the caller.
void MemoryRig::set_frequency_hz(int vfo, std::int64_t hz) {
  frequency[vfo] = hz;
  ++sets;
}

void MemoryRig::select_vfo(int vfo) {
  selected = vfo;
  ++sets;
}

void MemoryRig::set_mode(int vfo, const RigMode& m) {
  modes[vfo] = m;
  ++sets;
}

void MemoryRig::set_split(bool on, int vfo) {
  is_split = on;
  transmit_vfo = vfo;
  // Keeps PTT keyed only under split; clearing the field directly, not through set_ptt, makes this
  // one set, not two.
  if (!on) keyed = false;
  ++sets;
}

void MemoryRig::set_ptt(bool on) {
  keyed = on;
  ++sets;
}

}  // namespace ddsvfo
