// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "store/file_system.h"
#include "store/follow_links.h"

namespace ddsvfo {

namespace {

// A file replaced (renamed over) between its open and its lock is locked
// again, a few times at most.
constexpr int kLockAttempts = 5;

std::string read_proc_locks() {
  std::ifstream in("/proc/locks");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

pid_t flock_holder(std::string_view proc_locks, dev_t device, ino_t inode) {
  // "1: FLOCK  ADVISORY  WRITE 4711 fe:00:10953119 0 EOF": the device's
  // major and minor numbers in hex, the inode in decimal. Waiters ("1: ->
  // FLOCK ...") hold nothing.
  std::istringstream lines{std::string(proc_locks)};
  for (std::string line; std::getline(lines, line);) {
    char kind[16] = {};
    char mode[16] = {};
    long pid = 0;
    unsigned major_number = 0, minor_number = 0;
    std::uintmax_t number = 0;
    if (std::sscanf(line.c_str(), "%*d: %15s %*s %15s %ld %x:%x:%" SCNuMAX, kind, mode, &pid,
                    &major_number, &minor_number, &number) != 6) {
      continue;
    }
    if (std::string_view(kind) != "FLOCK" || pid <= 0) continue;
    if (major_number == major(device) && minor_number == minor(device) &&
        number == static_cast<std::uintmax_t>(inode)) {
      return static_cast<pid_t>(pid);
    }
  }
  return 0;
}

SettingsLock::~SettingsLock() { release(); }

void SettingsLock::release() {
  if (fd_ >= 0) (void)fs_.close(fd_);  // closing the file drops the lock
  fd_ = -1;
  state_ = State::kNone;
  holder_ = 0;
}

SettingsLock::State SettingsLock::take(const std::string& path) {
  release();
  FileSystem& fs = fs_;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    LinkTarget target;
    if (!follow_links(fs, path, &target).ok() || !target.exists ||
        !S_ISREG(target.info.st_mode)) {
      return state_;
    }
    // Reading is enough for a flock, and never waits (a FIFO put in place).
    const int fd = fs.open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return state_;
    struct stat opened {};
    if (fs.fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      (void)fs.close(fd);
      return state_;
    }
    if (fs.flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      (void)fs.close(fd);
      if (error != EWOULDBLOCK) return state_;
      state_ = State::kHeldElsewhere;
      holder_ = flock_holder(read_proc_locks(), opened.st_dev, opened.st_ino);
      return state_;
    }
    struct stat now {};
    if (fs.lstat(target.path.c_str(), &now) == 0 && same_file(now, opened)) {
      fd_ = fd;
      state_ = State::kHeld;
      return state_;
    }
    (void)fs.close(fd);  // replaced meanwhile: lock the new one
  }
  return state_;
}

}  // namespace ddsvfo
