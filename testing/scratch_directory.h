// A fresh, empty directory for one test, made the current directory for the
// test's lifetime (the settings file is always "SETTINGS.VFO" in the current
// directory). The old current directory comes back and the scratch one is
// removed, whatever the test left in it, at destruction.
#ifndef DDSVFO_TESTING_SCRATCH_DIRECTORY_H_
#define DDSVFO_TESTING_SCRATCH_DIRECTORY_H_

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ddsvfo {

using Bytes = std::vector<std::uint8_t>;

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The whole content of a file (following links), or nothing if it cannot be
// read.
std::optional<Bytes> file_bytes(const std::string& name);
// Creates or empties `name`, writes `bytes` and sets the permission bits.
void put_file(const std::string& name, const Bytes& bytes, mode_t mode = 0644);
// The permission bits of the file `name` reaches.
mode_t file_mode(const std::string& name);
// The names in `directory`, sorted, "." and ".." left out.
std::vector<std::string> names_in(const std::string& directory = ".");

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_SCRATCH_DIRECTORY_H_
