// The program's start-up and exit sequence over the attached console and
// port backends: load the settings, initialise the DDS, pause when the
// operator has messages to read, run the main loop, save, sign off.
#ifndef DDSVFO_APP_PROGRAM_H_
#define DDSVFO_APP_PROGRAM_H_

#include <string>

namespace ddsvfo {

// Never returns. The settings live in the file `settings_path`. After Esc
// the settings are saved, the sign-off written and the program exits with
// status 0, or 1 when the settings could not be saved. After SIGHUP or
// SIGTERM, seen by any wait (the main loop's, a prompt's, a help page's, the
// start-up pause), the settings are saved just so and the program dies of
// that signal (129, 143 to a shell). The break key ends the program from inside the console
// services instead.
[[noreturn]] void run_program(const std::string& settings_path);

}  // namespace ddsvfo

#endif  // DDSVFO_APP_PROGRAM_H_
