// SPDX-License-Identifier: GPL-3.0-or-later
// The three help pages: wiring and the inversion mask; multiplier, offset,
// slowdown and the settings file; VFO selection by keys or pins, and typing
// a frequency. Yellow on blue, any key turns a page, and the static frame
// follows the third.
#ifndef DDSVFO_UI_HELP_H_
#define DDSVFO_UI_HELP_H_

#include "ui/main_screen.h"

namespace ddsvfo {

// Shows the pages in turn, each until one key (wait_any_key), then clears the
// screen and draws the static frame of `screen`; the values follow at the main loop's
// next pass. Changes no setting and sends nothing to the DDS.
void show_help(MainScreen& screen);

}  // namespace ddsvfo

#endif  // DDSVFO_UI_HELP_H_
