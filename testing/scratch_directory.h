// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh, empty directory for one test, made the current directory for the
// test's lifetime (the settings file is always "SETTINGS.VFO" in the current
// directory). The old current directory comes back and the scratch one is
// removed, whatever the test left in it, at destruction.
#ifndef DDSVFO_TESTING_SCRATCH_DIRECTORY_H_
#define DDSVFO_TESTING_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <string>

namespace ddsvfo {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Absolute, so that it stays right when the current directory changes.
  const std::filesystem::path& path() const { return path_; }
  // The absolute name of `name` inside the directory.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_SCRATCH_DIRECTORY_H_
