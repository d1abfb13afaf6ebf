// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/replace_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/file_system.h"
#include "store/follow_links.h"

namespace ddsvfo {

namespace {

constexpr int kMaxTemporaryNames = 100;

// The temporary file of a save by process `pid`, the n-th name it tried.
std::string temporary_name(const std::string& path, pid_t pid, int n) {
  return path + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

// The process id in a name temporary_name made for `name`, or 0.
pid_t temporary_owner(std::string_view entry, std::string_view name) {
  const std::string_view tag = ".tmp-";
  if (entry.size() <= name.size() + tag.size() || entry.substr(0, name.size()) != name ||
      entry.substr(name.size(), tag.size()) != tag) {
    return 0;
  }
  entry.remove_prefix(name.size() + tag.size());
  long long pid = 0;
  std::size_t i = 0;
  for (; i < entry.size() && entry[i] >= '0' && entry[i] <= '9'; ++i) {
    pid = pid * 10 + (entry[i] - '0');
    if (pid > INT_MAX) return 0;
  }
  if (i == 0 || i + 1 >= entry.size() || entry[i] != '-') return 0;
  for (++i; i < entry.size(); ++i) {
    if (entry[i] < '0' || entry[i] > '9') return 0;
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporary files that saves killed before their rename left
// beside `path`: the names of temporary_name whose process no longer
// exists. A file of a live process (or of one we may not signal) stays, and
// so does anything else that only looks like one.
void remove_abandoned_temporaries(FileSystem& fs, const std::string& path) {
  const std::string directory = directory_of(path);
  const std::string name = name_of(path);
  std::vector<std::string> entries;
  if (fs.read_directory(directory.c_str(), &entries) != 0) return;
  for (const std::string& entry : entries) {
    const pid_t pid = temporary_owner(entry, name);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    const std::string leftover = path.find('/') == std::string::npos ? entry : directory + "/" + entry;
    struct stat info {};
    if (fs.lstat(leftover.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    (void)fs.unlink(leftover.c_str());
  }
}

// Writes the bytes in one write; 0 when all were stored, otherwise the
// reason. A short write is followed by one more write of the rest, whose
// failure tells why the file took no more (a full disk, a quota); should it
// store something instead, the reason stays unknown (EIO).
int write_error_of(FileSystem& fs, int fd, const std::uint8_t* data, std::size_t size) {
  const ssize_t n = fs.write(fd, data, size);
  if (n == static_cast<ssize_t>(size)) return 0;
  if (n < 0) return errno;
  const std::size_t stored = static_cast<std::size_t>(n);
  if (fs.write(fd, data + stored, size - stored) < 0) return errno;
  return EIO;
}

// The reason of the call that failed last, for a message.
std::string last_error() { return errno_text(errno); }

const char kNotRegular[] = "not a regular file";

// What the DOS program always did: the existing file opened without
// truncation, the bytes written over its start, flushed. Not atomic (a crash
// in the write leaves a mixed file), so only taken when no new file can take
// the name.
Status rewrite_in_place(FileSystem& fs, const std::string& path, const std::uint8_t* data,
                        std::size_t size) {
  const int fd = fs.open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return Status::NotCreated(path, last_error());
  struct stat info {};
  const bool looked_up = fs.fstat(fd, &info) == 0;
  if (!looked_up || !S_ISREG(info.st_mode)) {
    const Status status = Status::NotCreated(path, looked_up ? kNotRegular : last_error());
    (void)fs.close(fd);
    return status;
  }
  Status status = Status::OK();
  const ssize_t n = fs.write(fd, data, size);
  if (n < 0) {
    status = Status::IOError(path, last_error());
  } else if (n != static_cast<ssize_t>(size)) {
    status = Status::IOError(path, "took " + std::to_string(n) + " of " + std::to_string(size) +
                                       " bytes");
  } else {
    // A longer file is cut to the record; should that fail, the bytes after
    // it are never read, and the record itself is whole.
    if (info.st_size > static_cast<off_t>(size)) (void)fs.ftruncate(fd, static_cast<off_t>(size));
    if (fs.fsync(fd) != 0) status = Status::IOError(path, last_error());
  }
  (void)fs.close(fd);
  return status;
}

bool no_room(int error) { return error == ENOSPC || error == EDQUOT; }

// A rename the directory refuses (a sticky directory, another user's file)
// rather than one that failed.
bool refused(int error) { return error == EPERM || error == EACCES || error == EBUSY; }

// Flushes the directory entry of a rename. The new file is already in place
// under its name when this runs, so a failure here is not a failed save and
// is not reported.
void sync_directory(FileSystem& fs, const std::string& directory) {
  const int fd = fs.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  (void)fs.fsync(fd);
  (void)fs.close(fd);
}

}  // namespace

Status replace_file(FileSystem& fs, const char* path, const std::uint8_t* data,
                    std::size_t size) {

  LinkTarget found;
  if (const Status followed = follow_links(fs, path, &found); !followed.ok()) {
    return Status::NotCreated(followed.message());
  }
  const LinkTarget* const target = &found;
  if (target->exists) {
    if (!S_ISREG(target->info.st_mode)) return Status::NotCreated(target->path, kNotRegular);
    // A protected file stays as it is, as a read-only file does on DOS; the
    // rename below would otherwise replace it whenever the directory allows.
    if (fs.check_writable(target->path.c_str()) != 0) {
      return Status::NotCreated(target->path, last_error());
    }
  }

  remove_abandoned_temporaries(fs, target->path);

  const mode_t new_mode = 0666;  // less the umask, like any created file
  std::string temporary;
  int fd = -1;
  for (int n = 0; n < kMaxTemporaryNames && fd < 0; ++n) {
    temporary = temporary_name(target->path, ::getpid(), n);
    fd = fs.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const std::string reason = last_error();
    // No new file beside it (a protected directory, no inodes left): the
    // file may still be writable itself.
    if (target->exists) return rewrite_in_place(fs, target->path, data, size);
    return Status::NotCreated(target->path, reason);
  }

  // The messages name the file the operator knows, not the temporary one.
  Status status = Status::OK();
  int write_error = 0;
  if (target->exists) {
    // The owner first: changing it may clear the set-id bits, which the mode
    // then restores. Only root (or a group change by a member) may do this.
    const struct stat& old = target->info;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      (void)fs.fchown(fd, old.st_uid, old.st_gid);
    }
    if (fs.fchmod(fd, old.st_mode & 07777) != 0) status = Status::IOError(target->path, last_error());
  }
  if (status.ok()) {
    write_error = write_error_of(fs, fd, data, size);
    if (write_error != 0) status = Status::IOError(target->path, errno_text(write_error));
  }
  if (status.ok() && fs.fsync(fd) != 0) status = Status::IOError(target->path, last_error());
  // After a successful fsync the data is on the disk; a failing close adds
  // nothing to know.
  (void)fs.close(fd);
  if (!status.ok()) {
    (void)fs.unlink(temporary.c_str());
    // A full disk (or quota) has no room for a second copy, but the blocks
    // the file has can take the record.
    if (target->exists && no_room(write_error)) {
      return rewrite_in_place(fs, target->path, data, size);
    }
    return status;
  }
  if (fs.rename(temporary.c_str(), target->path.c_str()) != 0) {
    const int error = errno;
    (void)fs.unlink(temporary.c_str());
    if (target->exists && refused(error)) return rewrite_in_place(fs, target->path, data, size);
    return Status::IOError(target->path, errno_text(error));
  }
  sync_directory(fs, directory_of(target->path));
  return Status::OK();
}

}  // namespace ddsvfo
