// The main loop: one event per pass. A pass clamps the frequencies, redraws
// the values panel and loads the selected VFO's tuning word into the DDS;
// then the loop waits for a key or, in external selection mode, for the
// select pins to name another VFO, and acts on it.
#ifndef DDSVFO_APP_MAIN_LOOP_H_
#define DDSVFO_APP_MAIN_LOOP_H_

namespace ddsvfo {

// Runs until Esc; returns with the cursor normal and the screen cleared.
void main_loop();

// How often the select pins are read while no key comes in external mode.
inline constexpr int kSelectPinPollMs = 1;

}  // namespace ddsvfo

#endif  // DDSVFO_APP_MAIN_LOOP_H_
