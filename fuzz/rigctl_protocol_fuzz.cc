// SPDX-License-Identifier: GPL-3.0-or-later
// rigctl_execute over arbitrary bytes, line by line on one rig (the first
// byte chooses modal and external selection): never crashes, never leaves a
// command without a reply, no set takes the state outside what the clamp
// keeps, and PTT is never keyed without split.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/memory_rig.h"
#include "net/rigctl_protocol.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool blank_or_comment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t\n\v\f\r");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ddsvfo::MemoryRig rig;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (!input.empty()) {
    rig.is_modal = (input[0] & 1) != 0;
    rig.external = (input[0] & 2) != 0;
    rig.highest[1] = 1000;
    rig.highest[3] = -1;  // a clamp that keeps nothing
    input.remove_prefix(1);
  }
  while (true) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    const int sets_before = rig.sets;
    const int selected_before = rig.selected;
    const ddsvfo::RigctlResult result = ddsvfo::rigctl_execute(line, rig);

    check(result.reply.empty() == blank_or_comment(line));
    check(result.reply.empty() || result.reply.back() == '\n');
    check(!result.close || result.reply.ends_with("RPRT 0\n"));
    check(result.changed == (rig.sets != sets_before));
    check(!rig.is_modal || rig.sets == 0);
    check(!rig.external || rig.selected == selected_before);
    check(rig.selected >= 0 && rig.selected < ddsvfo::kVfoCount);
    check(rig.transmit_vfo >= 0 && rig.transmit_vfo < ddsvfo::kVfoCount);
    check(!rig.keyed || rig.is_split);  // PTT keys only with split on
    for (int i = 0; i < ddsvfo::kVfoCount; ++i) {
      check(rig.frequency[i] == 7074000 ||
            (rig.frequency[i] >= ddsvfo::kLowestFrequencyHz && rig.frequency[i] <= rig.highest[i]));
      check(!rig.modes[i].name.empty() && rig.modes[i].passband_hz > 0);
    }
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return 0;
}
