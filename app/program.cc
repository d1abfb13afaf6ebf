#include "app/program.h"

#include "console/console.h"
#include "app/main_loop.h"
#include "app/net_control.h"
#include "core/settings.h"
#include "dds/dds.h"
#include "port/port_io.h"
#include "app/settings_report.h"

namespace ddsvfo {

namespace {

// The settings file of the run, from its start to its end.
SettingsFile* g_settings_file = nullptr;

// Every end but the break key: the settings saved as the operator left them,
// the trace flushed, then the sign-off and status 0 after Esc (1 when the
// settings could not be saved), or death by the signal. Further signals
// meanwhile wait, held back, and change nothing.
[[noreturn]] void finish(int signal_number) {
  // The end: a keyed transmitter first goes back to the receive VFO, then
  // the clients go, so that they hold no descriptor the save
  // needs.
  end_transmission();
  stop_network_control();
  const bool saved = save_and_report_settings(*g_settings_file);
  io_flush();
  if (signal_number != 0) console_end_by_signal(signal_number);
  console_write_text("73 de Kaspo");
  console_new_line();
  console_end(saved ? 0 : 1);
}

// A termination signal in a modal wait: the prompt or page is left as it
// stands, nothing it was reading is stored, and the screen is left as Esc
// leaves the main loop.
[[noreturn]] void finish_from_modal_wait(int signal_number) {
  end_transmission();
  cursor_normal();
  console_clear();
  finish(signal_number);
}

}  // namespace

void run_program(const std::string& settings_path) {
  // Lives as long as the run: nothing returns from here.
  SettingsFile settings_file(settings_path);
  g_settings_file = &settings_file;
  console_set_termination(&finish_from_modal_wait);
  console_set_background(kBlue);
  console_set_foreground(kWhite);
  console_clear();
  load_and_report_settings(settings_file);
  dds_initialise();

  // The port message comes after the settings messages, and one pause serves
  // both, so that the operator can read them before the main screen.
  const bool port_missing = !dds_port_problem().empty();
  if (port_missing) {
    console_write_words(dds_port_problem());
    console_new_line();
  }
  if (defaults_installed || port_missing) {
    console_new_line();
    console_write_text("Hit any key to continue...");
    console_new_line();
    wait_any_key();
  }

  finish(main_loop());
}

}  // namespace ddsvfo
