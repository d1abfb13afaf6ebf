#include "app/program.h"

#include "console/console.h"
#include "app/main_loop.h"
#include "core/settings.h"
#include "dds/dds.h"
#include "store/settings_file.h"

namespace ddsvfo {

int run_program() {
  console_set_background(kBlue);
  console_set_foreground(kWhite);
  console_clear();
  load_settings();
  dds_initialise();

  // The port message comes after the settings messages, and one pause serves
  // both, so that the operator can read them before the main screen.
  const bool port_missing = !dds_port_problem().empty();
  if (port_missing) {
    console_write_text(dds_port_problem());
    console_new_line();
  }
  if (defaults_installed || port_missing) {
    console_new_line();
    console_write_text("Hit any key to continue...");
    console_new_line();
    wait_any_key();
  }

  main_loop();
  save_settings();
  console_write_text("73 de Kaspo");
  console_new_line();
  return 0;
}

}  // namespace ddsvfo
