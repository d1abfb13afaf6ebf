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
void say(Console& console, std::initializer_list<std::string_view> pieces,
         const Status& why = Status::OK(), bool bell = false) {
  for (std::string_view piece : pieces) console.write_text(piece);
  if (!why.ok()) console.write_words(" " + why.message());
  if (bell) console.write_char('\a');
  console.new_line();
}

void say_check(Console& console) {
  say(console, {"Please check all settings!"}, Status::OK(), true);
}

void say_not_saving(Console& console, const Status& why) {
  say(console, {"Changes will not be saved!"}, why, true);
}

}  // namespace

void report_settings_load(Console& console, const SettingsLoad& load, const std::string& file) {
  if (load.read.ok()) {
    if (load.values_replaced) {
      say(console, {"Invalid settings in ", file, " replaced by defaults!"});
      if (!load.kept_as.empty()) {
        say(console, {file, " was kept as ", load.kept_as, "."});
        report_settings_save(console, load.saved, file);
      }
    }
    if (!load.not_saving.ok()) say_not_saving(console, load.not_saving);
    if (load.values_replaced) say_check(console);
    return;
  }
  if (load.read.is_not_found()) {
    say(console, {"Cannot find ", file, "!"}, load.read);
  } else {
    say(console, {"Unable to read ", file, "!"}, load.read);
  }
  if (!load.kept_as.empty()) say(console, {file, " was kept as ", load.kept_as, "."});
  say(console, {"Default settings installed!"});
  if (load.not_saving.ok()) {
    report_settings_save(console, load.saved, file);
  } else {
    say_not_saving(console, load.not_saving);
  }
  say_check(console);
}

void report_settings_save(Console& console, const Status& saved, const std::string& file) {
  if (saved.ok()) {
    say(console, {"All settings are now saved in file ", file, "."});
    return;
  }
  if (saved.is_not_created()) {
    say(console, {"Error! Unable to create file ", file, "!"}, saved);
  } else {
    say(console, {"Error! Unable to write to file ", file, "!"}, saved);
  }
  say(console, {"       The settings are not saved!"}, Status::OK(), true);
}

void load_and_report_settings(Console& console, SettingsFile& file, Station& station) {
  report_settings_load(console, file.load(station), file.path());
}

bool save_and_report_settings(Console& console, SettingsFile& file, const VfoSettings& settings) {
  const Status saved = file.save(settings);
  report_settings_save(console, saved, file.path());
  return saved.ok();
}

}  // namespace ddsvfo
