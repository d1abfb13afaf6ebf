// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator reads about the settings file: the lines on `console`,
// in the colours in force (or the log lines of a run without a terminal),
// that tell how a load or a save went. The store
// returns what happened (store/settings_file.h); these say it. Each line
// about a failure keeps the words of the DOS program, the file named as the
// operator gave it, and then the file and the reason ("Error! Unable to
// create file SETTINGS.VFO! SETTINGS.VFO: Permission denied").
#ifndef DDSVFO_APP_SETTINGS_REPORT_H_
#define DDSVFO_APP_SETTINGS_REPORT_H_

#include <string>
#include <string_view>

#include "base/status.h"
#include "console/console.h"
#include "core/settings.h"
#include "core/station.h"
#include "store/settings_file.h"

namespace ddsvfo {

// Where the lines go: the console, or (the forms with an output) a log.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;
  // One line: `text`, then, unless it is OK, what went wrong (`why`'s file
  // and reason); `bell` for a line that asks for attention.
  virtual void say(std::string_view text, const Status& why, bool bell) = 0;
};

// After a missing or unreadable file, "Cannot find FILE!" (no file) or
// "Unable to read FILE!", where a short file was kept aside "FILE was kept
// as FILE.invalid.", "Default settings installed!", the save's lines or,
// where nothing is to be written, "Changes will not be saved!" with the
// bell, and "Please check all settings!" with the bell; after a record
// with fields out of range, "Invalid settings in FILE replaced by
// defaults!" and the same check line; after a good read of a file that
// another run holds, the not-saved line alone; nothing after a good read.
void report_settings_load(Console& console, const SettingsLoad& load, const std::string& file);
void report_settings_load(const SettingsLoad& load, const std::string& file, ReportOutput& out);

// "All settings are now saved in file FILE.", or "Error! Unable to create
// file FILE!" (nothing written) or "Error! Unable to write to file FILE!",
// then "       The settings are not saved!" with the bell.
void report_settings_save(Console& console, const Status& saved, const std::string& file);
void report_settings_save(const Status& saved, const std::string& file, ReportOutput& out);

// The file's load into `station` or its save of `settings`, and the report
// of what it did. The save tells whether the record is in the file.
void load_and_report_settings(Console& console, SettingsFile& file, Station& station);
bool save_and_report_settings(Console& console, SettingsFile& file, const VfoSettings& settings);

}  // namespace ddsvfo

#endif  // DDSVFO_APP_SETTINGS_REPORT_H_
