#include "dds/trace_reader.h"

#include <fstream>
#include <iterator>

namespace ddsvfo {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool parse_trace(const std::string& text, std::vector<std::uint8_t>* bytes, int* bad_line) {
  bytes->clear();
  int line = 0;
  for (std::size_t at = 0; at < text.size(); at += 3) {
    ++line;
    if (text.size() - at < 3 || text[at + 2] != '\n') {
      *bad_line = line;
      return false;
    }
    const int hi = hex_digit(text[at]);
    const int lo = hex_digit(text[at + 1]);
    if (hi < 0 || lo < 0) {
      *bad_line = line;
      return false;
    }
    bytes->push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return true;
}

bool read_trace_file(const std::string& path, std::vector<std::uint8_t>* bytes, int* bad_line) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *bad_line = 0;
    return false;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse_trace(text, bytes, bad_line);
}

}  // namespace ddsvfo
