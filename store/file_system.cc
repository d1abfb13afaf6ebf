// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace ddsvfo {

// Passes file operations straight to the POSIX calls, leaving results and errno untouched so that
// callers such as replace_file can read errno right after a failure. The leading `::` matters:
// inside a method of the same name, a plain call would recurse. No state is kept here, so whoever
// opens a descriptor must close it.
int PosixFileSystem::open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t PosixFileSystem::read(int fd, void* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}
// A short count is returned as it is, without a retry; write_error_of relies on seeing it.
ssize_t PosixFileSystem::write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}
int PosixFileSystem::fsync(int fd) { return ::fsync(fd); }
int PosixFileSystem::close(int fd) { return ::close(fd); }
int PosixFileSystem::fstat(int fd, struct stat* info) { return ::fstat(fd, info); }
int PosixFileSystem::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int PosixFileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int PosixFileSystem::fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}
int PosixFileSystem::flock(int fd, int operation) { return ::flock(fd, operation); }
int PosixFileSystem::rename(const char* from, const char* to) { return ::rename(from, to); }
int PosixFileSystem::unlink(const char* path) { return ::unlink(path); }
int PosixFileSystem::lstat(const char* path, struct stat* info) { return ::lstat(path, info); }
ssize_t PosixFileSystem::readlink(const char* path, char* buffer, std::size_t size) {
  return ::readlink(path, buffer, size);
}
int PosixFileSystem::check_writable(const char* path) {
  // AT_EACCESS tests the effective ids, where the default would test the real ones.
  return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}
int PosixFileSystem::read_directory(const char* directory, std::vector<std::string>* names) {
  DIR* dir = ::opendir(directory);
  if (dir == nullptr) return -1;
  // Cleared only once the directory is open, so a failed open leaves the caller's list alone.
  names->clear();
  while (const struct dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // Copies the name, since the entry's storage belongs to `dir` and may be overwritten by the
    // next readdir.
    names->emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return 0;
}

}  // namespace ddsvfo
