// SPDX-License-Identifier: GPL-3.0-or-later
// The run without a terminal (--headless), as a service runs the program:
// the start-up of the terminal's run with nothing waiting for a key, the
// main loop idle with network clients as its only input, and each message
// and event as one line of the log instead of the screen. The service
// manager hears that the program is ready once the server listens and the
// DDS has its first word, what the selected VFO's frequency is, and when it
// stops.
#ifndef DDSVFO_APP_HEADLESS_RUN_H_
#define DDSVFO_APP_HEADLESS_RUN_H_

#include <memory>
#include <string>

#include "app/net_control.h"
#include "app/run_state.h"
#include "console/console.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/port_io.h"
#include "service/event_log.h"
#include "service/service_notifier.h"
#include "store/file_system.h"
#include "store/settings_file.h"

namespace ddsvfo {

class HeadlessRun {
 public:
  // On `console` (over the headless backend), over `port` (the backend
  // chosen), with `network` (started), `log` and `notifier`, which all
  // must outlive the run. The settings live in the file `settings_path`;
  // `chip` is the DDS on the port's lines.
  HeadlessRun(Console& console, PortBackend* port, NetControl& network,
              const std::string& settings_path, const Chip& chip, const EventLog& log,
              ServiceNotifier& notifier);
  ~HeadlessRun();
  HeadlessRun(const HeadlessRun&) = delete;
  HeadlessRun& operator=(const HeadlessRun&) = delete;

  // Never returns. After SIGTERM or SIGHUP the settings are saved as Esc
  // saves them and the program dies of that signal (143, 129), or exits
  // with status 1 when the save failed. SIGINT ends it from inside the
  // console services, unsaved (255).
  [[noreturn]] void run();

 private:
  class Watch;

  [[noreturn]] void finish(int signal_number);
  // What the log could not be told before the end: a trace's losses.
  std::string exit_report();
  // "VFO A = 7074.000 kHz", with ", selected by the pins" in external
  // selection mode, and ", TX on VFO B = 7100.000 kHz" while PTT is keyed.
  std::string vfo_text() const;
  // "port: simulated", "port: AD9833: simulated": row 21's text.
  std::string port_text() const;
  // Row 17's text: "AD9833 output 7.074000 MHz", or why the DDS is stopped.
  std::string output_text() const;
  // Before each wait, after the pass: logs and notifies what changed.
  void look_for_changes();
  void notify(const std::string& state);

  Console& console_;
  RunState run_;
  NetControl& network_;
  const EventLog& log_;
  ServiceNotifier& notifier_;
  std::unique_ptr<Watch> watch_;
  bool ready_ = false;
  bool stopped_ = false;  // the DDS sleeps: its output cannot be made
  std::string vfo_line_;
  std::string status_;
  std::string port_line_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_APP_HEADLESS_RUN_H_
