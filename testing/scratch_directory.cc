// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/scratch_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace ddsvfo {

namespace fs = std::filesystem;

// Makes a private directory under the system's temporary one and moves in; the destructor moves
// back out before deleting it. Its filesystem calls report into an ignored error code, because a
// destructor must not throw.
ScratchDirectory::ScratchDirectory() : previous_(fs::current_path()) {
  std::string pattern = (fs::temp_directory_path() / "ddsvfo-test-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = fs::absolute(pattern);
  fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  // A test may have taken away the write permission of its directories.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Runs before the iterator descends, so a locked directory can be opened.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  fs::remove_all(path_, ignored);
}

}  // namespace ddsvfo
