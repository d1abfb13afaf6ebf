// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_report.h"

#include <initializer_list>
#include <string_view>

#include "console/console.h"

namespace ddsvfo {

namespace {

// One message line: its pieces at the cursor in the colours in force, the
// bell if asked (before the line end, so that it belongs to this line), then
// the line break.
void say(std::initializer_list<std::string_view> pieces, bool bell = false) {
  for (std::string_view piece : pieces) console_write_text(piece);
  if (bell) console_write_char('\a');
  console_new_line();
}

void say_check() { say({"Please check all settings!"}, true); }

}  // namespace

void report_settings_load(const SettingsLoad& load) {
  if (load.read.ok()) {
    if (!load.values_replaced) return;
    say({"Invalid settings in ", kSettingsFileName, " replaced by defaults!"});
    say_check();
    return;
  }
  if (load.read.is_not_found()) {
    say({"Cannot find ", kSettingsFileName, "!"});
  } else {
    say({"Unable to read ", kSettingsFileName, "!"});
  }
  say({"Default settings installed!"});
  report_settings_save(load.saved);
  say_check();
}

void report_settings_save(const Status& saved) {
  if (saved.ok()) {
    say({"All settings are now saved in file ", kSettingsFileName, "."});
    return;
  }
  if (saved.is_not_created()) {
    say({"Error! Unable to create file ", kSettingsFileName, "!"});
  } else {
    say({"Error! Unable to write to file ", kSettingsFileName, "!"});
  }
  say({"       The settings are not saved!"}, true);
}

void load_and_report_settings() { report_settings_load(load_settings()); }

void save_and_report_settings() { report_settings_save(save_settings()); }

}  // namespace ddsvfo
