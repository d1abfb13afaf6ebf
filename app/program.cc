// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <string>

#include "app/exit_report.h"
#include "app/main_loop.h"
#include "app/settings_report.h"
#include "console/console.h"
#include "core/settings.h"
#include "dds/dds_link.h"
#include "port/port_io.h"

namespace ddsvfo {

Program::Program(Console& console, PortBackend* port, NetControl& network,
                 const std::string& settings_path, const Chip& chip)
    : console_(console), run_(console, port, settings_path, chip), network_(network) {
  console_.set_exit_report([this] { return exit_report(); });
  network_.attach(console_, run_.station, run_.loop);
}

std::string Program::exit_report() {
  return port_exit_report(run_.port);
}

// Every end but the break key: the settings saved as the operator left them,
// the trace flushed, then the sign-off and status 0 after Esc (1 when the
// settings could not be saved), or death by the signal. Further signals
// meanwhile wait, held back, and change nothing.
void Program::finish(int signal_number) {
  // The end: a keyed transmitter first goes back to the receive VFO, then
  // the clients go, so that they hold no descriptor the save needs.
  run_.loop.end_transmission();
  network_.stop();
  const bool saved = save_and_report_settings(console_, run_.settings_file, run_.station.settings);
  run_.port.flush();
  if (signal_number != 0) console_.end_by_signal(signal_number);
  console_.write_text("73 de Kaspo");
  console_.new_line();
  console_.end(saved ? 0 : 1);
}

// A termination signal in a modal wait: the prompt or page is left as it
// stands, nothing it was reading is stored, and the screen is left as Esc
// leaves the main loop.
void Program::finish_from_modal_wait(int signal_number) {
  run_.loop.end_transmission();
  console_.cursor_normal();
  console_.clear();
  finish(signal_number);
}

void Program::run() {
  console_.set_termination([this](int signal) { finish_from_modal_wait(signal); });
  console_.set_background(kBlue);
  console_.set_foreground(kWhite);
  console_.clear();
  load_and_report_settings(console_, run_.settings_file, run_.station);
  run_.link.initialise();

  // The port message comes after the settings messages, and one pause serves
  // both, so that the operator can read them before the main screen.
  const bool port_missing = !run_.link.port_problem().empty();
  if (port_missing) {
    console_.write_words(run_.link.port_problem());
    console_.new_line();
  }
  if (run_.station.defaults_installed || port_missing) {
    console_.new_line();
    console_.write_text("Hit any key to continue...");
    console_.new_line();
    console_.wait_any_key();
  }

  finish(run_.loop.run());
}

}  // namespace ddsvfo
