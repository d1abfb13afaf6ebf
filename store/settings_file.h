// Keeps the settings record from one run to the next in "SETTINGS.VFO" in
// the current directory: the record's 112-byte image and nothing else.
// Both operations return what happened and say nothing; the caller tells the
// operator. No failure stops the program.
#ifndef DDSVFO_STORE_SETTINGS_FILE_H_
#define DDSVFO_STORE_SETTINGS_FILE_H_

#include "base/status.h"

namespace ddsvfo {

inline constexpr const char kSettingsFileName[] = "SETTINGS.VFO";

// What a load found and did.
struct SettingsLoad {
  // OK when the record came from the file; NotFound when the file could not
  // be opened for reading; any other failure when it could not be read whole.
  Status read;
  // After a failed read: the defaults were installed, and this is the outcome
  // of the save that wrote them to a fresh file.
  Status saved;
  // After a good read: fields outside their ranges were replaced by their
  // defaults.
  bool values_replaced = false;
};

// Fills `settings` from the file's first 112 bytes, or installs the defaults
// (setting defaults_installed) and writes a fresh file when it cannot open
// the file for reading or read 112 bytes from it. Never waits: anything but
// a regular file (a FIFO, a device) counts as unreadable. Fields of a loaded record
// outside their ranges are replaced by their defaults (see settings_check.h),
// and then defaults_installed is set as well.
[[nodiscard]] SettingsLoad load_settings();

// Stores `settings`, replacing the file atomically, or rewriting it in place
// where the directory allows no replacement (see replace_file.h, whose
// outcome this is). A file the user may not write is left as it is and
// reported as not created.
Status save_settings();

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_SETTINGS_FILE_H_
