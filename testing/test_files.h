// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and writes for tests, by name (relative names from the
// current directory).
#ifndef DDSVFO_TESTING_TEST_FILES_H_
#define DDSVFO_TESTING_TEST_FILES_H_

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ddsvfo {

using Bytes = std::vector<std::uint8_t>;

// The whole content of a file (following links), or nothing if it cannot be
// read.
std::optional<Bytes> file_bytes(const std::string& name);
// The same as text, "" when the file cannot be read.
std::string read_text_file(const std::string& name);

// Creates or empties `name`, writes `bytes` and sets the permission bits.
void put_file(const std::string& name, const Bytes& bytes, mode_t mode = 0644);
// Creates the parent directories of `name`, then writes `text` to it.
void write_text_file(const std::string& name, const std::string& text);

// The permission bits of the file `name` reaches.
mode_t file_mode(const std::string& name);
// The names in `directory`, sorted, "." and ".." left out.
std::vector<std::string> names_in(const std::string& directory = ".");

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_TEST_FILES_H_
