// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_report.h"

#include <initializer_list>
#include <string_view>

#include "console/console.h"

namespace ddsvfo {

namespace {

// One message line: its pieces at the cursor in the colours in force, then
// what went wrong (its file and reason, broken between words where it runs
// past the row), the bell if asked (before the line end, so that it belongs
// to this line), then the line break.
void say(std::initializer_list<std::string_view> pieces, const Status& why = Status::OK(),
         bool bell = false) {
  for (std::string_view piece : pieces) console_write_text(piece);
  if (!why.ok()) console_write_words(" " + why.message());
  if (bell) console_write_char('\a');
  console_new_line();
}

void say_check() { say({"Please check all settings!"}, Status::OK(), true); }

void say_not_saving(const Status& why) {
  say({"Changes will not be saved!"}, why, true);
}

}  // namespace

void report_settings_load(const SettingsLoad& load, const std::string& file) {
  if (load.read.ok()) {
    if (load.values_replaced) {
      say({"Invalid settings in ", file, " replaced by defaults!"});
      if (!load.kept_as.empty()) {
        say({file, " was kept as ", load.kept_as, "."});
        report_settings_save(load.saved, file);
      }
    }
    if (!load.not_saving.ok()) say_not_saving(load.not_saving);
    if (load.values_replaced) say_check();
    return;
  }
  if (load.read.is_not_found()) {
    say({"Cannot find ", file, "!"}, load.read);
  } else {
    say({"Unable to read ", file, "!"}, load.read);
  }
  if (!load.kept_as.empty()) say({file, " was kept as ", load.kept_as, "."});
  say({"Default settings installed!"});
  if (load.not_saving.ok()) {
    report_settings_save(load.saved, file);
  } else {
    say_not_saving(load.not_saving);
  }
  say_check();
}

void report_settings_save(const Status& saved, const std::string& file) {
  if (saved.ok()) {
    say({"All settings are now saved in file ", file, "."});
    return;
  }
  if (saved.is_not_created()) {
    say({"Error! Unable to create file ", file, "!"}, saved);
  } else {
    say({"Error! Unable to write to file ", file, "!"}, saved);
  }
  say({"       The settings are not saved!"}, Status::OK(), true);
}

void load_and_report_settings(SettingsFile& file, Station& station) {
  report_settings_load(file.load(station), file.path());
}

bool save_and_report_settings(SettingsFile& file, const VfoSettings& settings) {
  const Status saved = file.save(settings);
  report_settings_save(saved, file.path());
  return saved.ok();
}

}  // namespace ddsvfo
