// Keeps the settings record from one run to the next in "SETTINGS.VFO" in
// the current directory: the record's 112-byte image and nothing else.
// Both operations report to the operator as console lines in the colours in
// force; neither returns a result, and no failure stops the program.
#ifndef DDSVFO_STORE_SETTINGS_FILE_H_
#define DDSVFO_STORE_SETTINGS_FILE_H_

namespace ddsvfo {

inline constexpr const char kSettingsFileName[] = "SETTINGS.VFO";

// Fills `settings` from the file's first 112 bytes, or installs the defaults
// (setting defaults_installed) and writes a fresh file when it cannot open
// the file for reading or read 112 bytes from it. Never waits: anything but
// a regular file (a FIFO, a device) counts as unreadable. Fields of a loaded record
// outside their ranges are replaced by their defaults (see settings_check.h),
// with a message, and then defaults_installed is set as well.
void load_settings();

// Stores `settings`, replacing the file atomically, or rewriting it in place
// where the directory allows no replacement (see replace_file.h), and
// reports the outcome. A file the user may not write is left as it is and
// reported as not created.
void save_settings();

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_SETTINGS_FILE_H_
