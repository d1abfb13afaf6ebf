// Keeps the settings record from one run to the next in "SETTINGS.VFO" in
// the current directory: the record's 112-byte image and nothing else.
// Both operations report to the operator as console lines in the colours in
// force; neither returns a result, and no failure stops the program.
#ifndef DDSVFO_STORE_SETTINGS_FILE_H_
#define DDSVFO_STORE_SETTINGS_FILE_H_

namespace ddsvfo {

inline constexpr const char kSettingsFileName[] = "SETTINGS.VFO";

// Fills `settings` from the file's first 112 bytes, or installs the defaults
// (setting defaults_installed) and writes a fresh file when it cannot.
void load_settings();

// Stores `settings`, replacing the file atomically, and reports the outcome.
void save_settings();

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_SETTINGS_FILE_H_
