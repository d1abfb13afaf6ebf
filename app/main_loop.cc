#include "app/main_loop.h"

#include <cstdint>

#include "app/net_control.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "core/settings.h"
#include "core/tuning.h"
#include "dds/dds.h"
#include "dds/line_driver.h"
#include "port/port_io.h"
#include "ui/help.h"
#include "ui/main_screen.h"
#include "ui/prompts.h"

namespace ddsvfo {

namespace {

constexpr std::uint8_t kEsc = 27;

bool g_waiting = false;
std::int32_t g_last_step_hz = 1;

// Tuning steps wrap around in 32 bits, as on the original machine; the next
// clamp turns a wrapped, negative frequency into 0.
void step_frequency(std::int32_t hertz) {
  g_last_step_hz = hertz < 0 ? -hertz : hertz;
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
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': case '.':
      prompt_frequency(settings.selected_vfo, key);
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

// What ends a wait of the main loop.
struct Event {
  enum Kind {
    kKey,          // `code`: a character, or 0 with the scan code still to read
    kPinsChanged,  // the select pins name VFO `vfo`, not the selected one
    kTermination,  // SIGHUP or SIGTERM, `signal_number`: save and end
  };
  Kind kind;
  std::uint8_t code = 0;
  int vfo = 0;
  int signal_number = 0;
};

// The main loop's turn at the one wait. What is already there goes first,
// in this order: a termination (so that a long type-ahead cannot hold up a
// shutdown), then a waiting key, and only when none is waiting the select
// pins. The wait itself has a timeout only in external mode, to read the
// pins again, and only while the port is available: an unavailable port's
// pins read as nothing connected until a selection (P, or a new clock,
// mask or slow-down, all after a key) reaches it again. A network client's set is no event returned here: the wait
// serves it, pass included, before the client hears the reply.
Event wait_for_event() {
  for (;;) {
    if (const int signal_number = console_termination_signal(); signal_number != 0) {
      return {.kind = Event::kTermination, .signal_number = signal_number};
    }
    if (key_available()) return {.kind = Event::kKey, .code = read_key()};
    if (settings.external_select) {
      const int index = read_select_pins();
      if (index != settings.selected_vfo) return {.kind = Event::kPinsChanged, .vfo = index};
    }
    g_waiting = true;
    console_wait(settings.external_select && io_port_available() ? kSelectPinPollMs : -1);
    g_waiting = false;
  }
}

}  // namespace

void run_pass() {
  clamp_frequencies();
  draw_values();
  draw_network_status();
  // An output the chip cannot make is never sent: its word would wrap to
  // another frequency. The chip sleeps until a pass has one it can make.
  const SelectedOutput output = selected_output();
  if (output.fits) {
    dds_load_frequency(output.word);
  } else {
    dds_sleep();
  }
}

bool main_loop_waiting() { return g_waiting; }

std::int32_t last_tuning_step_hz() { return g_last_step_hz; }

void end_transmission() {
  if (!transmit.ptt) return;
  transmit.ptt = false;
  dds_load_frequency(compute_tuning_word());
}

int main_loop() {
  console_clear();
  cursor_hidden();
  draw_static_screen();
  for (;;) {
    run_pass();
    const Event event = wait_for_event();
    switch (event.kind) {
      case Event::kKey:
        if (event.code == 0 && key_available()) {
          handle_extended_key(read_key());
        } else if (!handle_plain_key(to_upper(static_cast<char>(event.code)))) {
          end_transmission();
          cursor_normal();
          console_clear();
          return 0;
        }
        break;
      case Event::kPinsChanged:
        settings.selected_vfo = static_cast<std::uint8_t>(event.vfo);
        break;
      case Event::kTermination:
        end_transmission();
        cursor_normal();
        console_clear();
        return event.signal_number;
    }
  }
}

}  // namespace ddsvfo
