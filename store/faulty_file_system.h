// SPDX-License-Identifier: GPL-3.0-or-later
// A file system for tests: the real calls, except for the steps a test has
// told to fail. It lets a test play a full disk, a failed flush, a refused
// rename or a protected directory, also when the tests run as root (who is
// never refused by permission bits).
#ifndef DDSVFO_STORE_FAULTY_FILE_SYSTEM_H_
#define DDSVFO_STORE_FAULTY_FILE_SYSTEM_H_

#include <set>

#include "store/file_system.h"

namespace ddsvfo {

enum class FileStep {
  kOpenForReading,  // open for reading only, other than of a directory: EACCES
  kRead,            // read: EIO, nothing read
  kOpenForWriting,  // open for writing without O_CREAT: EACCES
  kCreate,          // open with O_CREAT: EACCES, as in a protected directory
  kCreateNoInodes,  // open with O_CREAT: ENOSPC, as on a file system out of inodes
  kWrite,           // write: EIO, nothing written
  kShortWrite,      // write: half the bytes written, errno untouched
  // write: a file may not grow, as on a full disk, whose blocks a file
  // already has can still be rewritten: the part of a write that fits within
  // the file's size is stored and counted; a write that can store nothing
  // fails with ENOSPC (kDiskFull) or EDQUOT (kQuotaFull).
  kDiskFull,
  kQuotaFull,
  kFileSync,        // fsync of a file: EIO
  kDirectorySync,   // fsync of a directory: EIO
  kRename,          // rename: EIO
  kRenameRefused,   // rename: EPERM, as in a sticky directory over another user's file
  kWritableCheck,   // check_writable: EACCES, as for a read-only file
};

class FaultyFileSystem : public PosixFileSystem {
 public:
  void fail(FileStep step) { failing_.insert(step); }

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, std::size_t size) override;
  ssize_t write(int fd, const void* data, std::size_t size) override;
  int fsync(int fd) override;
  int rename(const char* from, const char* to) override;
  int check_writable(const char* path) override;

 private:
  bool failing(FileStep step) const { return failing_.count(step) != 0; }
  std::set<FileStep> failing_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_FAULTY_FILE_SYSTEM_H_
