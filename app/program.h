// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start-up and exit sequence over the console and the port
// backend that app/ chose: load the settings, initialise the DDS, pause when
// the operator has messages to read, run the main loop, save, sign off. A
// Program owns the state of the run: the station, the port seam, the DDS
// link and the main loop.
#ifndef DDSVFO_APP_PROGRAM_H_
#define DDSVFO_APP_PROGRAM_H_

#include <string>

#include "app/net_control.h"
#include "app/run_state.h"
#include "console/console.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/port_io.h"
#include "store/file_system.h"
#include "store/settings_file.h"

namespace ddsvfo {

class Program {
 public:
  // On `console`, over `port` (the backend chosen), with `network` (started
  // or not); all three must outlive the program. The settings live in the
  // file `settings_path`; `chip` is the DDS on the port's lines.
  Program(Console& console, PortBackend* port, NetControl& network,
          const std::string& settings_path, const Chip& chip = default_chip());
  // Only an exception leaves run(): the network control leaves the
  // console's waits before the console goes.
  ~Program() { network_.stop(); }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Never returns. After Esc the settings are saved, the sign-off written
  // and the program exits with status 0, or 1 when the settings could not
  // be saved. After SIGHUP or SIGTERM, seen by any wait (the main loop's, a
  // prompt's, a help page's, the start-up pause), the settings are saved
  // just so and the program dies of that signal (129, 143 to a shell). The
  // break key ends the program from inside the console services instead.
  [[noreturn]] void run();

 private:
  [[noreturn]] void finish(int signal_number);
  [[noreturn]] void finish_from_modal_wait(int signal_number);
  // What the screen could not show, for standard error once the terminal
  // is restored: a trace's last lines go out first, then what it lost is said.
  std::string exit_report();

  Console& console_;
  RunState run_;
  NetControl& network_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_APP_PROGRAM_H_
