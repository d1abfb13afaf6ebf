// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the settings record from one run to the next in one file, by default
// "SETTINGS.VFO" in the current directory: the record's 112-byte image and
// nothing else. A SettingsFile serves one run: it loads at start-up, holds
// an advisory lock on the file meanwhile (see settings_lock.h), and saves at
// the end. Both operations return what happened and say nothing; the caller
// tells the operator. No failure stops the program, and nothing is ever
// written over a file that could not be read.
#ifndef DDSVFO_STORE_SETTINGS_FILE_H_
#define DDSVFO_STORE_SETTINGS_FILE_H_

#include <sys/types.h>

#include <string>

#include "base/status.h"
#include "core/settings.h"
#include "core/station.h"
#include "store/file_system.h"
#include "store/settings_lock.h"

namespace ddsvfo {

inline constexpr const char kSettingsFileName[] = "SETTINGS.VFO";

// The name under which a file that held no whole record is kept, beside the
// file (the file a link leads to), before the defaults replace it.
inline constexpr const char kInvalidSuffix[] = ".invalid";

// What a load found and did.
struct SettingsLoad {
  // OK when the record came from the file. NotFound only when there is no
  // file (ENOENT); Corruption when it held no whole record (shorter than
  // 112 bytes, or no regular file); any other failure (IOError, NotCreated
  // for a link that is not followed) when it could not be read. Every
  // message names the file and the reason.
  Status read;
  // After a missing file or a short one: the defaults were installed, and
  // this is the outcome of the save that wrote them.
  Status saved;
  // When the file could not be read, or another run holds it: why nothing
  // will be written to it in this run, the save at the end included.
  Status not_saving;
  // A short file was kept as this name (see kInvalidSuffix) before the
  // defaults replaced it, or a longer one with values out of range before
  // the record as repaired replaced it (and `saved` says how that went);
  // "" when none was kept.
  std::string kept_as;
  // After a good read: fields outside their ranges were replaced by their
  // defaults.
  bool values_replaced = false;
};

class SettingsFile {
 public:
  // The file `path`, reached through `fs`, which must outlive this.
  explicit SettingsFile(FileSystem& fs, std::string path = kSettingsFileName);
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // The file's name as given, for the messages.
  const std::string& path() const { return path_; }

  // Fills the station's settings from the file's first 112 bytes, or
  // installs the defaults (setting its defaults_installed). Only a missing file, or one
  // shorter than the record, gets a fresh file of the defaults at once; a
  // short one is first kept aside (see kInvalidSuffix), and where that is
  // not possible it is left as it is. A file that cannot be read (no
  // permission, a link that is not followed, an I/O error, no regular
  // file) is left as it is for the whole run: the defaults live in memory
  // only. Never waits. Fields of a loaded record outside their ranges are
  // replaced by their defaults (see settings_check.h), and then
  // defaults_installed is set as well; a file longer than the record with
  // such fields (a file of another kind) is kept aside too, and the
  // repaired record written at once. Takes the file's lock; when another
  // run holds it, the record is still read, nothing is written, and
  // defaults_installed is set so that the operator reads why.
  [[nodiscard]] SettingsLoad load(Station& station);

  // Stores `settings`, replacing the file atomically, or rewriting it in
  // place where the directory or the disk allows no replacement (see
  // replace_file.h, whose outcome this is). After a load that made
  // not_saving, nothing is written and that reason is returned.
  Status save(const VfoSettings& settings);

 private:
  // Installs the defaults and, unless the file is not to be written, saves
  // them and takes the lock on the new file.
  void install_defaults_and_save(Station& station, SettingsLoad& load);

  FileSystem& fs_;
  std::string path_;
  SettingsLock lock_;
  Status not_saving_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_SETTINGS_FILE_H_
