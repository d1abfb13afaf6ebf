// Small file helpers for the DDS link's tests: a fresh temporary directory
// per call, and whole-file reads and writes.
#ifndef DDSVFO_TESTING_TEST_FILES_H_
#define DDSVFO_TESTING_TEST_FILES_H_

#include <string>

namespace ddsvfo {

// A new empty directory under the test temporary directory.
std::string make_temp_dir();
// Creates the parent directories of `path`, then writes `text` to it.
void write_text_file(const std::string& path, const std::string& text);
// The content of `path`, "" when it cannot be read.
std::string read_text_file(const std::string& path);

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_TEST_FILES_H_
