// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/faulty_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ddsvfo {

namespace {
// Fails as a system call does, with -1 and the reason in errno.
int fail_with(int error) {
  errno = error;
  return -1;
}
}  // namespace

int FaultyFileSystem::open(const char* path, int flags, mode_t mode) {
  // O_CREAT is tested first, so an open that creates answers to the create steps alone, even when
  // it also writes. Directories opened for reading pass, which leaves kDirectorySync to fail later
  // at the fsync.
  if ((flags & O_CREAT) != 0) {
    if (failing(FileStep::kCreate)) return fail_with(EACCES);
    if (failing(FileStep::kCreateNoInodes)) return fail_with(ENOSPC);
  } else if ((flags & O_ACCMODE) != O_RDONLY) {
    if (failing(FileStep::kOpenForWriting)) return fail_with(EACCES);
  } else if ((flags & O_DIRECTORY) == 0) {
    if (failing(FileStep::kOpenForReading)) return fail_with(EACCES);
  }
  return PosixFileSystem::open(path, flags, mode);
}

ssize_t FaultyFileSystem::read(int fd, void* buffer, std::size_t size) {
  if (failing(FileStep::kRead)) return fail_with(EIO);
  return PosixFileSystem::read(fd, buffer, size);
}

ssize_t FaultyFileSystem::write(int fd, const void* data, std::size_t size) {
  if (failing(FileStep::kWrite)) return fail_with(EIO);
  // Rounds down: 9 bytes become 4, and a single byte becomes a write of none.
  if (failing(FileStep::kShortWrite)) return PosixFileSystem::write(fd, data, size / 2);
  if (failing(FileStep::kDiskFull) || failing(FileStep::kQuotaFull)) {
    struct stat info {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &info) != 0 || at < 0) return -1;
    // In a file of 100 bytes at offset 90, a write of 30 has room for 10: those are stored and
    // counted, and the next write finds no room and fails. Asking lseek for the offset does not
    // move it.
    const off_t room = info.st_size > at ? info.st_size - at : 0;
    if (room == 0 && size > 0) return fail_with(failing(FileStep::kDiskFull) ? ENOSPC : EDQUOT);
    if (static_cast<off_t>(size) > room) size = static_cast<std::size_t>(room);
  }
  return PosixFileSystem::write(fd, data, size);
}

int FaultyFileSystem::fsync(int fd) {
  // The descriptor's type decides which step applies. If fstat fails, the real fsync gets the
  // descriptor and reports its own error.
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    if (S_ISREG(info.st_mode) && failing(FileStep::kFileSync)) return fail_with(EIO);
    if (S_ISDIR(info.st_mode) && failing(FileStep::kDirectorySync)) return fail_with(EIO);
  }
  return PosixFileSystem::fsync(fd);
}

int FaultyFileSystem::rename(const char* from, const char* to) {
  // Both refusals come before the real call, so the two names stay as they were; with both steps
  // set, EIO wins.
  if (failing(FileStep::kRename)) return fail_with(EIO);
  if (failing(FileStep::kRenameRefused)) return fail_with(EPERM);
  return PosixFileSystem::rename(from, to);
}

int FaultyFileSystem::check_writable(const char* path) {
  if (failing(FileStep::kWritableCheck)) return fail_with(EACCES);
  return PosixFileSystem::check_writable(path);
}

}  // namespace ddsvfo
