// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system calls of the settings store, behind one small interface so
// that tests can make a single step fail (a full disk, a failed flush, a
// refused rename) and check that the old file survives. Production code uses
// the real POSIX calls; only tests attach another implementation.
#ifndef DDSVFO_STORE_FILE_SYSTEM_H_
#define DDSVFO_STORE_FILE_SYSTEM_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ddsvfo {

// Each operation does what the POSIX call of the same name does and reports
// failure the same way: -1 (or a short count) with errno set.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t read(int fd, void* buffer, std::size_t size) = 0;
  virtual ssize_t write(int fd, const void* data, std::size_t size) = 0;
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int fstat(int fd, struct stat* info) = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
  // An advisory lock on the open file (LOCK_EX, LOCK_NB, LOCK_UN).
  virtual int flock(int fd, int operation) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
  // Does not follow a final symbolic link.
  virtual int lstat(const char* path, struct stat* info) = 0;
  // Not NUL-terminated: the result is the number of bytes placed.
  virtual ssize_t readlink(const char* path, char* buffer, std::size_t size) = 0;
  // 0 when the effective user may write `path` (faccessat with W_OK and
  // AT_EACCESS): mode bits, read-only mounts and immutable files all count.
  virtual int check_writable(const char* path) = 0;
  // The names in `directory`, "." and ".." left out, in no order; -1 with
  // errno set when it cannot be read.
  virtual int read_directory(const char* directory, std::vector<std::string>* names) = 0;
};

// The real calls.
class PosixFileSystem : public FileSystem {
 public:
  int open(const char* path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* data, std::size_t size) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int fstat(int fd, struct stat* info) override;
  int ftruncate(int fd, off_t length) override;
  int fchmod(int fd, mode_t mode) override;
  int fchown(int fd, uid_t owner, gid_t group) override;
  int flock(int fd, int operation) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int lstat(const char* path, struct stat* info) override;
  ssize_t readlink(const char* path, char* buffer, std::size_t size) override;
  int check_writable(const char* path) override;
  int read_directory(const char* directory, std::vector<std::string>* names) override;
};

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_FILE_SYSTEM_H_
