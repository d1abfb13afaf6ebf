// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program behind main(): parse the command line, choose the
// terminal and port backends, run the start-up and exit sequence.
#ifndef DDSVFO_APP_DDSVFO_MAIN_H_
#define DDSVFO_APP_DDSVFO_MAIN_H_

namespace ddsvfo {

// Returns the exit status of a run that ends before the terminal is taken:
// 0 for --help and --version, 1 when their text cannot be written, 2 for bad
// arguments, a --rigctld address that cannot be had (a port in use), a trace
// file that cannot be opened or a terminal that cannot be used. A run that
// reaches the screen ends the process itself: 0 after Esc (1 when the
// settings could not be saved), death by SIGHUP
// or SIGTERM after the same save, 255 after the break key (unsaved), death
// by a fatal signal with the terminal restored. An exception that nothing
// caught ends it with the terminal restored, a message and 70. `version` is the text --version prints.
int ddsvfo_main(int argc, char** argv, const char* version);

}  // namespace ddsvfo

#endif  // DDSVFO_APP_DDSVFO_MAIN_H_
