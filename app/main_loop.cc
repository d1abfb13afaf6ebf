#include "app/main_loop.h"

#include <cstdint>

#include "console/console.h"
#include "console/scan_codes.h"
#include "core/settings.h"
#include "core/tuning.h"
#include "dds/dds.h"
#include "dds/line_driver.h"
#include "ui/help.h"
#include "ui/main_screen.h"
#include "ui/prompts.h"

namespace ddsvfo {

namespace {

constexpr std::uint8_t kEsc = 27;

// Tuning steps wrap around in 32 bits, as on the original machine; the next
// clamp turns a wrapped, negative frequency into 0.
void step_frequency(std::int32_t hertz) {
  std::int32_t& f = settings.frequency[settings.selected_vfo];
  f = static_cast<std::int32_t>(static_cast<std::uint32_t>(f) + static_cast<std::uint32_t>(hertz));
}

void handle_extended_key(std::uint8_t code) {
  using namespace scan_code;
  switch (code) {
    case kF1: case kF2: case kF3: case kF4:
      prompt_multiplier(code - kF1);
      break;
    case kF5: case kF6: case kF7: case kF8:
      prompt_offset(code - kF5);
      break;
    case kF10: show_help(); break;
    case kHome: step_frequency(1000); break;
    case kEnd: step_frequency(-1000); break;
    case kPageUp: step_frequency(10000); break;
    case kPageDown: step_frequency(-10000); break;
    case kInsert: step_frequency(100); break;
    case kDelete: step_frequency(-100); break;
    case kRight: step_frequency(shift_held() ? 10 : 1); break;
    case kLeft: step_frequency(shift_held() ? -10 : -1); break;
    case kUp:
      settings.selected_vfo = static_cast<std::uint8_t>((settings.selected_vfo + kVfoCount - 1) % kVfoCount);
      break;
    case kDown:
      settings.selected_vfo = static_cast<std::uint8_t>((settings.selected_vfo + 1) % kVfoCount);
      break;
    default: break;  // F9, Shift+F1, Alt and Ctrl combinations, ...
  }
}

// Returns false for Esc.
bool handle_plain_key(char key) {
  switch (key) {
    case kEsc: return false;
    case 'A': case 'B': case 'C': case 'D':
      settings.selected_vfo = static_cast<std::uint8_t>(key - 'A');
      break;
    case 'F': prompt_dds_clock(); break;
    case 'I': prompt_inversion_mask(); break;
    case 'S': prompt_slowdown(); break;
    case 'P': {
      const int next = settings.port_number >= 3 ? 1 : settings.port_number + 1;
      dds_change_setting(&VfoSettings::port_number, static_cast<std::uint8_t>(next));
      break;
    }
    case 'V': settings.external_select = !settings.external_select; break;
    default: break;
  }
  return true;
}

// Waits without spinning: on the terminal alone in keyboard mode; in
// external mode the select pins are read between short waits for a key. A
// waiting key always goes first.
std::uint8_t wait_for_event() {
  for (;;) {
    if (key_available()) return read_key();
    if (settings.external_select) {
      const int index = read_select_pins();
      if (index != settings.selected_vfo) return static_cast<std::uint8_t>('A' + index);
      console_wait_for_key(kSelectPinPollMs);
    } else {
      console_wait_for_key(-1);
    }
  }
}

}  // namespace

void main_loop() {
  console_clear();
  cursor_hidden();
  draw_static_screen();
  for (;;) {
    clamp_frequencies();
    draw_values();
    dds_load_frequency(compute_tuning_word());

    const std::uint8_t event = wait_for_event();
    if (event == 0 && key_available()) {
      handle_extended_key(read_key());
    } else if (!handle_plain_key(to_upper(static_cast<char>(event)))) {
      cursor_normal();
      console_clear();
      return;
    }
  }
}

}  // namespace ddsvfo
