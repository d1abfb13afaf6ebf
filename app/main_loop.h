// The main loop: one event per pass. A pass clamps the frequencies, redraws
// the values panel and loads the selected VFO's tuning word into the DDS;
// then the loop waits for an event and acts on it: a key, in external
// selection mode the select pins naming another VFO, or a signal asking the
// program to end. Keys typed ahead are handled one per pass, a waiting key
// before the pins.
#ifndef DDSVFO_APP_MAIN_LOOP_H_
#define DDSVFO_APP_MAIN_LOOP_H_

namespace ddsvfo {

// Runs until Esc (returns 0) or until SIGHUP or SIGTERM comes (returns its
// number); returns with the cursor normal and the screen cleared, so that the
// settings are saved the same way after either.
[[nodiscard]] int main_loop();

// How often the select pins are read while no key comes in external mode.
inline constexpr int kSelectPinPollMs = 1;

}  // namespace ddsvfo

#endif  // DDSVFO_APP_MAIN_LOOP_H_
