// SPDX-License-Identifier: GPL-3.0-or-later
// Two programs on one settings file would each save at exit, and the last
// one's Esc would silently win. So a run holds an advisory lock (flock) on
// the file for as long as it runs; a second run finds it held, learns which
// process holds it, and saves nothing. The lock writes nothing into the file,
// whose 112 bytes stay the record alone.
#ifndef DDSVFO_STORE_SETTINGS_LOCK_H_
#define DDSVFO_STORE_SETTINGS_LOCK_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "store/file_system.h"

namespace ddsvfo {

class SettingsLock {
 public:
  enum class State {
    kNone,           // no file to lock (missing, unreadable), or not tried yet
    kHeld,           // this process holds the lock
    kHeldElsewhere,  // another process holds it: this run must not save
  };

  // Reaches the files through `fs`, which must outlive the lock.
  explicit SettingsLock(FileSystem& fs) : fs_(fs) {}
  // Releases the lock.
  ~SettingsLock();
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

  // Takes the lock on the file `path` reaches (links followed, see
  // follow_links.h), without waiting, in place of any lock held before: call
  // it again after a save has put a new file in the old one's place. The
  // lock is on the file the name holds once it is taken; a file replaced
  // while it was being taken is locked anew.
  State take(const std::string& path);
  void release();

  State state() const { return state_; }
  // With kHeldElsewhere: the process id of the holder, 0 where it cannot be
  // found (no /proc/locks, a holder outside this process's pid namespace).
  pid_t holder() const { return holder_; }

 private:
  FileSystem& fs_;
  int fd_ = -1;
  State state_ = State::kNone;
  pid_t holder_ = 0;
};

// The process that holds a flock on the file with `device` and `inode`
// according to `proc_locks` (the text of /proc/locks), or 0.
pid_t flock_holder(std::string_view proc_locks, dev_t device, ino_t inode);

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_SETTINGS_LOCK_H_
