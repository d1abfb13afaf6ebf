// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_loop.h"

#include <cstdint>

#include "app/net_control.h"
#include "console/console.h"
#include "console/scan_codes.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "dds/line_driver.h"
#include "port/port_io.h"
#include "ui/help.h"
#include "ui/main_screen.h"
#include "ui/prompts.h"

namespace ddsvfo {

namespace {

constexpr std::uint8_t kEsc = 27;

}  // namespace

// What ends a wait of the main loop.
struct MainLoop::Event {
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

// Tuning steps wrap around in 32 bits, as on the original machine; the next
// clamp turns a wrapped, negative frequency into 0.
void MainLoop::step_frequency(std::int32_t hertz) {
  last_step_hz_ = hertz < 0 ? -hertz : hertz;
  VfoSettings& settings = station_.settings;
  std::int32_t& f = settings.frequency[settings.selected_vfo];
  f = static_cast<std::int32_t>(static_cast<std::uint32_t>(f) + static_cast<std::uint32_t>(hertz));
}

void MainLoop::handle_extended_key(std::uint8_t code) {
  using namespace scan_code;
  VfoSettings& settings = station_.settings;
  switch (code) {
    case kF1: case kF2: case kF3: case kF4:
      prompts_.multiplier(code - kF1);
      break;
    case kF5: case kF6: case kF7: case kF8:
      prompts_.offset(code - kF5);
      break;
    case kF10: show_help(screen_); break;
    case kHome: step_frequency(1000); break;
    case kEnd: step_frequency(-1000); break;
    case kPageUp: step_frequency(10000); break;
    case kPageDown: step_frequency(-10000); break;
    case kInsert: step_frequency(100); break;
    case kDelete: step_frequency(-100); break;
    case kRight: step_frequency(console_.shift_held() ? 10 : 1); break;
    case kLeft: step_frequency(console_.shift_held() ? -10 : -1); break;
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
bool MainLoop::handle_plain_key(char key) {
  VfoSettings& settings = station_.settings;
  switch (key) {
    case kEsc: return false;
    case 'A': case 'B': case 'C': case 'D':
      settings.selected_vfo = static_cast<std::uint8_t>(key - 'A');
      break;
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': case '.':
      prompts_.frequency(settings.selected_vfo, key);
      break;
    case 'F': prompts_.dds_clock(); break;
    case 'I': prompts_.inversion_mask(); break;
    case 'S': prompts_.slowdown(); break;
    case 'P': {
      const int next = settings.port_number >= 3 ? 1 : settings.port_number + 1;
      link_.store_and_reinitialise(&VfoSettings::port_number, static_cast<std::uint8_t>(next));
      break;
    }
    case 'V': settings.external_select = !settings.external_select; break;
    default: break;
  }
  return true;
}

// The main loop's turn at the one wait. What is already there goes first,
// in this order: a termination (so that a long type-ahead cannot hold up a
// shutdown), then a waiting key, and only when none is waiting the select
// pins. The wait itself has a timeout only in external mode, to read the
// pins again, and only while the port is available: an unavailable port's
// pins read as nothing connected until a selection (P, or a new clock,
// mask or slow-down, all after a key) reaches it again. A network client's
// set is no event returned here: the wait serves it, pass included, before
// the client hears the reply.
MainLoop::Event MainLoop::wait_for_event() {
  const VfoSettings& settings = station_.settings;
  for (;;) {
    if (const int signal_number = console_.termination_signal(); signal_number != 0) {
      return {.kind = Event::kTermination, .signal_number = signal_number};
    }
    if (console_.key_available()) return {.kind = Event::kKey, .code = console_.read_key()};
    if (settings.external_select) {
      const int index = link_.lines().read_select_pins();
      if (index != settings.selected_vfo) return {.kind = Event::kPinsChanged, .vfo = index};
    }
    // A port that signals a change of its pins lets the wait sleep until
    // then; the others are read again every millisecond.
    int timeout_ms = -1;
    pin_watch_.descriptor = -1;
    if (settings.external_select && port_.port_available()) {
      pin_watch_.descriptor = port_.status_change_descriptor();
      if (pin_watch_.descriptor < 0) timeout_ms = kSelectPinPollMs;
    }
    waiting_ = true;
    console_.wait(timeout_ms);
    waiting_ = false;
    pin_watch_.descriptor = -1;  // a modal wait does not watch the pins
  }
}

void MainLoop::PinWatch::add_watches(std::vector<pollfd>& watches) {
  if (descriptor >= 0) watches.push_back({descriptor, POLLIN, 0});
}

void MainLoop::PinWatch::handle_ready(std::span<const pollfd> watches) {
  for (const pollfd& watch : watches) {
    if (watch.revents != 0) port_.take_status_change();
  }
}

void MainLoop::run_pass() {
  station_.clamp_frequencies();
  screen_.draw_values();
  if (network_ != nullptr) network_->draw_status();
  // The terminal first: at a high slow-down the load takes a while, and the
  // operator should not wait for it to see the key's effect. A key already
  // waiting makes another pass at once, whose screen supersedes this one.
  if (!console_.key_available()) console_.show_now();
  // An output the chip cannot make is never sent: its word would wrap to
  // another frequency. The chip sleeps until a pass has one it can make.
  const SelectedOutput output = station_.selected_output();
  if (output.fits) {
    link_.load_frequency(output.word);
  } else {
    link_.sleep();
  }
}

void MainLoop::end_transmission() {
  if (!station_.transmit.ptt) return;
  station_.transmit.ptt = false;
  link_.load_frequency(station_.compute_tuning_word());
}

int MainLoop::run() {
  // The pins' descriptor is watched by the main loop's own waits only.
  struct Watching {
    Console& console;
    WaitSource* source;
    ~Watching() { console.remove_wait_source(source); }
  } watching{console_, &pin_watch_};
  console_.add_wait_source(&pin_watch_);
  console_.clear();
  console_.cursor_hidden();
  screen_.draw_static();
  for (;;) {
    run_pass();
    const Event event = wait_for_event();
    switch (event.kind) {
      case Event::kKey:
        if (event.code == 0 && console_.key_available()) {
          handle_extended_key(console_.read_key());
        } else if (!handle_plain_key(to_upper(static_cast<char>(event.code)))) {
          end_transmission();
          console_.cursor_normal();
          console_.clear();
          return 0;
        }
        break;
      case Event::kPinsChanged:
        station_.settings.selected_vfo = static_cast<std::uint8_t>(event.vfo);
        break;
      case Event::kTermination:
        end_transmission();
        console_.cursor_normal();
        console_.clear();
        return event.signal_number;
    }
  }
}

}  // namespace ddsvfo
