// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/test_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ddsvfo {

namespace fs = std::filesystem;

// Small file helpers that tests call by name, with two ways of failing. Reading reports trouble
// through its return value, and the text form builds on the byte form, while put_file throws.
// Names go to the system as given, so they follow the current directory.
std::optional<Bytes> file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text_file(const std::string& name) {
  const std::optional<Bytes> bytes = file_bytes(name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

void put_file(const std::string& name, const Bytes& bytes, mode_t mode) {
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The block closes the file before its mode changes.
    if (!out) throw std::runtime_error("cannot write " + name);
  }
  // An explicit chmod is needed because the umask trims a new file's mode and an existing file
  // keeps its old one.
  if (::chmod(name.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + name);
}

void write_text_file(const std::string& name, const std::string& text) {
  const fs::path parent = fs::path(name).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

mode_t file_mode(const std::string& name) {
  struct stat info {};
  // The mask below keeps results within 07777, so this value can't be mistaken for real permission
  // bits.
  if (::stat(name.c_str(), &info) != 0) return static_cast<mode_t>(-1);
  return info.st_mode & 07777;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace ddsvfo
