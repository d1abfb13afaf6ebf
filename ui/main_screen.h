// The main screen in two layers: a static frame of key hints and the title,
// drawn once after every clear, and a values panel drawn on every pass of the
// main loop over whatever is on screen.
//
//   rows 2-5   col 2   VFO lines A-D (the selected one white on red), and
//                      "TX" in light red after the line of the VFO on the air
//                      while PTT is keyed
//   rows 2,4,5 col 28  key hints
//   rows 7-10  col 3   multipliers [F1]-[F4]; col 30 offsets [F5]-[F8]
//   rows 12-16 col 3   clock [F], slowdown [S], mask [I], port [P], mode [V]
//   row 17     col 3   the output the DDS makes, in grey; white on red when
//                      it cannot make it and sleeps, or when a VFO has no
//                      frequency it can tune
//   rows 19,20 col 3   "[F10] for help", "[ESC] to exit"
//   row 21     col 3   how the bytes reach the port, in grey
//   row 22     col 3   the open prompt, if any
//   row 23     col 3   where network control listens, when it is on
//   row 24     col 3   the title, in cyan
#ifndef DDSVFO_UI_MAIN_SCREEN_H_
#define DDSVFO_UI_MAIN_SCREEN_H_

#include <string_view>

namespace ddsvfo {

// The frame. REQUIRES: the screen has just been cleared. Leaves cyan in force.
void draw_static_screen();

// The values panel from the current settings, the selected VFO's output
// (core/tuning.h's selected_output), and the port's state from its backend. Leaves light green on blue in force, the colours of the messages
// written after the main loop ends.
void draw_values();

// The network control line on row 23: `text` in the frame's light grey,
// written across the whole row as the port's line is, so that a shorter text
// leaves nothing of a longer one, and cut at the row's end. Leaves light
// green on blue in force, as draw_values does.
void draw_network_line(std::string_view text);

}  // namespace ddsvfo

#endif  // DDSVFO_UI_MAIN_SCREEN_H_
