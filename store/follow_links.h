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

#include "base/status.h"
#include "store/file_system.h"

namespace ddsvfo {

// The file that a read or write through a name reaches, and what is there.
struct LinkTarget {
  std::string path;  // the name itself when it is no link
  bool exists = false;
  struct stat info {};  // of `path`, when it exists
};

// Follows the links at `path` (to the depth the kernel allows) into
// `target`. A name that does not exist (a dangling link's end included) is
// a target that does not exist, not an error. Fails (IOError) when a name
// cannot be looked up or a link read, naming `path` and the reason ("Too
// many levels of symbolic links" for a chain too long), and for another
// user's link in a sticky world-writable directory, naming that link:
// "LINK: another user's link in a sticky world-writable directory, not
// followed".
Status follow_links(FileSystem& fs, const std::string& path, LinkTarget* target);

// The directory part of `path` ("." for a bare name) and the rest.
std::string directory_of(const std::string& path);
std::string name_of(const std::string& path);

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_FOLLOW_LINKS_H_
