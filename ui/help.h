// The three help pages: wiring and the inversion mask; multiplier, offset,
// slowdown and the settings file; external VFO selection. Yellow on blue,
// any key turns a page, and the static frame follows the third.
#ifndef DDSVFO_UI_HELP_H_
#define DDSVFO_UI_HELP_H_

namespace ddsvfo {

void show_help();

}  // namespace ddsvfo

#endif  // DDSVFO_UI_HELP_H_
