// SPDX-License-Identifier: GPL-3.0-or-later
// Symbolic links at the settings file's name, followed the way open() would,
// with the kernel's protected_symlinks rule applied whatever the system's
// setting: in a sticky directory that everyone may write (/tmp), a link is
// followed only when it belongs to the directory's owner or to the user who
// follows it. Another user's link there is a trap (SETTINGS.VFO -> the
// victim's notes), so it is refused, never followed.
#ifndef DDSVFO_STORE_FOLLOW_LINKS_H_
#define DDSVFO_STORE_FOLLOW_LINKS_H_

#include <sys/stat.h>

#include <string>

#include "store/file_system.h"

namespace ddsvfo {

// The file that a read or write through a name reaches, and what is there.
struct LinkTarget {
  std::string path;  // the name itself when it is no link
  bool exists = false;
  struct stat info {};  // of `path`, when it exists
};

// What follow_links found in the way, besides the errno of a failed lookup.
enum class LinkProblem {
  kNone,
  kProtected,  // another user's link in a sticky world-writable directory
};

struct FollowResult {
  int error = 0;  // 0, or the errno: ELOOP for a chain too long, EACCES when refused
  LinkProblem problem = LinkProblem::kNone;
  std::string refused_link;  // the link refused, with kProtected
};

// Follows the links at `path` (to the depth the kernel allows) into
// `target`. A name that does not exist (a dangling link's end included) is
// a target that does not exist, not an error.
[[nodiscard]] FollowResult follow_links(FileSystem& fs, const std::string& path,
                                        LinkTarget* target);

// The directory part of `path` ("." for a bare name) and the rest.
std::string directory_of(const std::string& path);
std::string name_of(const std::string& path);

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_FOLLOW_LINKS_H_
