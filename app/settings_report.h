// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator reads about the settings file: the console lines, in
// the colours in force, that tell how a load or a save went. The store
// returns what happened (store/settings_file.h); these say it.
#ifndef DDSVFO_APP_SETTINGS_REPORT_H_
#define DDSVFO_APP_SETTINGS_REPORT_H_

#include "base/status.h"
#include "store/settings_file.h"

namespace ddsvfo {

// After a failed read, "Cannot find SETTINGS.VFO!" (the file could not be
// opened) or "Unable to read SETTINGS.VFO!", "Default settings installed!",
// the save's lines, and "Please check all settings!" with the bell; after a
// record with fields out of range, "Invalid settings in SETTINGS.VFO
// replaced by defaults!" and the same check line; nothing after a good read.
void report_settings_load(const SettingsLoad& load);

// "All settings are now saved in file SETTINGS.VFO.", or "Error! Unable to
// create file SETTINGS.VFO!" (nothing written) or "Error! Unable to write to
// file SETTINGS.VFO!", then "       The settings are not saved!" with the
// bell.
void report_settings_save(const Status& saved);

// load_settings or save_settings, and the report of what it did.
void load_and_report_settings();
void save_and_report_settings();

}  // namespace ddsvfo

#endif  // DDSVFO_APP_SETTINGS_REPORT_H_
