// The program's start-up and exit sequence over the attached console and
// port backends: load the settings, initialise the DDS, pause when the
// operator has messages to read, run the main loop, save, sign off.
#ifndef DDSVFO_APP_PROGRAM_H_
#define DDSVFO_APP_PROGRAM_H_

namespace ddsvfo {

// Returns the exit status of a normal end (0). The break key ends the
// program from inside the console services instead.
int run_program();

}  // namespace ddsvfo

#endif  // DDSVFO_APP_PROGRAM_H_
