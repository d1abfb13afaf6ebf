#include "store/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "store/file_system.h"

namespace ddsvfo {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
constexpr int kMaxTemporaryNames = 100;

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file that a write through a name reaches, and what is there now.
struct Target {
  std::string path;
  bool exists = false;
  struct stat info {};
};

// Follows symbolic links the way open() would; nothing when a link cannot be
// read, the chain is too long, or the name cannot be looked up.
std::optional<Target> resolve(FileSystem& fs, const char* path) {
  Target target{path, false, {}};
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (fs.lstat(target.path.c_str(), &target.info) != 0) {
      if (errno != ENOENT) return std::nullopt;
      return target;
    }
    if (!S_ISLNK(target.info.st_mode)) {
      target.exists = true;
      return target;
    }
    char link[4096];
    const ssize_t n = fs.readlink(target.path.c_str(), link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) return std::nullopt;
    std::string next(link, static_cast<std::size_t>(n));
    if (next[0] != '/') {
      const auto slash = target.path.rfind('/');
      if (slash != std::string::npos) next = target.path.substr(0, slash + 1) + next;
    }
    target.path = std::move(next);
  }
  return std::nullopt;
}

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

ReplaceResult replace_file(const char* path, const std::uint8_t* data, std::size_t size) {
  FileSystem& fs = file_system();

  const std::optional<Target> target = resolve(fs, path);
  if (!target) return ReplaceResult::kNotCreated;
  if (target->exists) {
    if (!S_ISREG(target->info.st_mode)) return ReplaceResult::kNotCreated;
    // A protected file stays as it is, as a read-only file does on DOS; the
    // rename below would otherwise replace it whenever the directory allows.
    if (fs.check_writable(target->path.c_str()) != 0) return ReplaceResult::kNotCreated;
  }

  const mode_t new_mode = 0666;  // less the umask, like any created file
  std::string temporary;
  int fd = -1;
  for (int n = 0; n < kMaxTemporaryNames && fd < 0; ++n) {
    temporary = target->path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    fd = fs.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, new_mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ReplaceResult::kNotCreated;

  bool ok = true;
  if (target->exists) {
    // The owner first: changing it may clear the set-id bits, which the mode
    // then restores. Only root (or a group change by a member) may do this.
    const struct stat& old = target->info;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      (void)fs.fchown(fd, old.st_uid, old.st_gid);
    }
    ok = fs.fchmod(fd, old.st_mode & 07777) == 0;
  }
  ok = ok && fs.write(fd, data, size) == static_cast<ssize_t>(size);
  ok = ok && fs.fsync(fd) == 0;
  // After a successful fsync the data is on the disk; a failing close adds
  // nothing to know.
  (void)fs.close(fd);
  ok = ok && fs.rename(temporary.c_str(), target->path.c_str()) == 0;
  if (!ok) {
    (void)fs.unlink(temporary.c_str());
    return ReplaceResult::kNotWritten;
  }
  sync_directory(fs, directory_of(target->path));
  return ReplaceResult::kReplaced;
}

}  // namespace ddsvfo
