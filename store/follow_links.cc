// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/follow_links.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace ddsvfo {

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// The kernel's may_follow_link: a link is followed unless it lies in a
// sticky, world-writable directory and belongs neither to the follower nor
// to the directory's owner. A directory that cannot be looked up counts as
// protected: the link is not followed blind.
bool may_follow(FileSystem& fs, const std::string& link, const struct stat& link_info) {
  if (link_info.st_uid == ::geteuid()) return true;
  struct stat directory {};
  // "dir/." names the directory itself, even where "dir" is a link to it.
  if (fs.lstat((directory_of(link) + "/.").c_str(), &directory) != 0) return false;
  const bool shared = (directory.st_mode & S_ISVTX) != 0 && (directory.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == directory.st_uid;
}

Status failed(const std::string& path, int error) {
  return Status::IOError(path, errno_text(error));
}

const char kNotFollowed[] =
    "another user's link in a sticky world-writable directory, not followed";

}  // namespace

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Status follow_links(FileSystem& fs, const std::string& path, LinkTarget* target) {
  *target = LinkTarget{path, false, {}};
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    if (fs.lstat(target->path.c_str(), &target->info) != 0) {
      if (errno != ENOENT) return failed(path, errno);
      return Status::OK();
    }
    if (!S_ISLNK(target->info.st_mode)) {
      target->exists = true;
      return Status::OK();
    }
    if (!may_follow(fs, target->path, target->info)) {
      return Status::IOError(target->path, kNotFollowed);
    }
    char link[4096];
    const ssize_t n = fs.readlink(target->path.c_str(), link, sizeof link);
    if (n < 0) return failed(path, errno);
    if (n == 0 || static_cast<std::size_t>(n) >= sizeof link) return failed(path, ENAMETOOLONG);
    std::string next(link, static_cast<std::size_t>(n));
    if (next[0] != '/') {
      const auto slash = target->path.rfind('/');
      if (slash != std::string::npos) next = target->path.substr(0, slash + 1) + next;
    }
    target->path = std::move(next);
  }
  return failed(path, ELOOP);
}

}  // namespace ddsvfo
