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

namespace ddsvfo {

// Runs until Esc (returns 0) or until SIGHUP or SIGTERM comes (returns its
// number); returns with the cursor normal and the screen cleared, so that the
// settings are saved the same way after either.
[[nodiscard]] int main_loop();

// One pass: the clamp, the values panel (and the network line), the tuning
// word of the selected VFO into the DDS, or, for an output the chip cannot
// make, the chip put to sleep.
void run_pass();

// True only while the main loop waits for its next event. Every other wait
// (a prompt's line input, a help page, the start-up pause) is modal: the
// screen belongs to it and nothing from outside may change a setting.
bool main_loop_waiting();

// The size of the last tuning step a key made, in Hz; 1 before any.
std::int32_t last_tuning_step_hz();

// Unkeys a keyed PTT: the DDS gets the receive VFO's word at once, with no
// pass and no drawing (the first thing an ending does, and what a modal
// screen allows); nothing while PTT is off.
void end_transmission();

// How often the select pins are read while no key comes in external mode.
inline constexpr int kSelectPinPollMs = 1;

}  // namespace ddsvfo

#endif  // DDSVFO_APP_MAIN_LOOP_H_
