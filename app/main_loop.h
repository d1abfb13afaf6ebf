// SPDX-License-Identifier: GPL-3.0-or-later
// The main loop: one event per pass. A pass clamps the frequencies, redraws
// the values panel and loads the selected VFO's tuning word into the DDS;
// then the loop waits for an event and acts on it: a key, in external
// selection mode the select pins naming another VFO, a network client's set,
// or a signal asking the program to end. Keys typed ahead are handled one per
// pass, a waiting key before the pins and the network. A network set is acted
// on where the wait serves it: its pass runs before the client's reply.
#ifndef DDSVFO_APP_MAIN_LOOP_H_
#define DDSVFO_APP_MAIN_LOOP_H_

#include <cstdint>
#include <span>
#include <vector>

#include "console/console.h"
#include "console/wait_source.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/port_io.h"
#include "ui/main_screen.h"
#include "ui/prompts.h"

namespace ddsvfo {

class NetControl;

// The main loop of one station on `console`, over its link and its port;
// it owns the main screen and the prompts. All four must outlive the loop.
class MainLoop {
 public:
  MainLoop(Console& console, Station& station, DdsLink& link, PortIo& port)
      : console_(console), station_(station), link_(link), port_(port),
        screen_(console, station, port), prompts_(station, link, screen_) {}
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Network control, drawn at every pass; null (the start) for none.
  void set_network(NetControl* network) { network_ = network; }

  // Runs until Esc (returns 0) or until SIGHUP or SIGTERM comes (returns
  // its number); returns with the cursor normal and the screen cleared, so
  // that the settings are saved the same way after either.
  [[nodiscard]] int run();

  // One pass: the clamp, the values panel (and the network line), the
  // screen shown on the terminal (unless a key is already waiting), then
  // the tuning word of the selected VFO into the DDS, or, for an output the
  // chip cannot make, the chip put to sleep.
  void run_pass();

  // True only while the loop waits for its next event. Every other wait (a
  // prompt's line input, a help page, the start-up pause) is modal: the
  // screen belongs to it and nothing from outside may change a setting.
  bool waiting() const { return waiting_; }

  // The size of the last tuning step a key made, in Hz; 1 before any.
  std::int32_t last_tuning_step_hz() const { return last_step_hz_; }

  // Unkeys a keyed PTT: the DDS gets the receive VFO's word at once, with
  // no pass and no drawing (the first thing an ending does, and what a
  // modal screen allows); nothing while PTT is off.
  void end_transmission();

  MainScreen& screen() { return screen_; }

 private:
  struct Event;

  void step_frequency(std::int32_t hertz);
  void handle_extended_key(std::uint8_t code);
  bool handle_plain_key(char key);
  Event wait_for_event();

  Console& console_;
  Station& station_;
  DdsLink& link_;
  PortIo& port_;
  // In external mode, the port's status-change descriptor in the wait.
  class PinWatch : public WaitSource {
   public:
    explicit PinWatch(PortIo& port) : port_(port) {}
    void add_watches(std::vector<pollfd>& watches) override;
    void handle_ready(std::span<const pollfd> watches) override;
    int descriptor = -1;  // this wait's; -1 for none

   private:
    PortIo& port_;
  };
  PinWatch pin_watch_{port_};
  MainScreen screen_;
  Prompts prompts_;
  NetControl* network_ = nullptr;
  bool waiting_ = false;
  std::int32_t last_step_hz_ = 1;
};

// How often the select pins are read while no key comes in external mode,
// on a port that cannot say when they change.
inline constexpr int kSelectPinPollMs = 1;

}  // namespace ddsvfo

#endif  // DDSVFO_APP_MAIN_LOOP_H_
