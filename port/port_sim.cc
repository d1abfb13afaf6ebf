#include "port/port_sim.h"

#include <fstream>
#include <iterator>

namespace ddsvfo {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int digit_value(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < radix ? v : -1;
}

}  // namespace

std::uint8_t parse_status_text(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  int radix = 10;
  if (end - begin > 2 && text[begin] == '0' && (text[begin + 1] == 'x' || text[begin + 1] == 'X')) {
    radix = 16;
    begin += 2;
  }
  if (begin == end) return 0xFF;
  int value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const int d = digit_value(text[i], radix);
    if (d < 0) return 0xFF;
    value = value * radix + d;
    if (value > 0xFF) return 0xFF;
  }
  return static_cast<std::uint8_t>(value);
}

std::unique_ptr<PortBackend> make_sim_port(const PortBackendValues& values, std::string*) {
  return std::make_unique<SimPort>(port_backend_value(values, "status-file"));
}

std::uint8_t SimPort::read_status() {
  if (!selected_ || status_file_.empty()) return 0xFF;
  std::ifstream in(status_file_);
  if (!in) return 0xFF;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return parse_status_text(text);
}

}  // namespace ddsvfo
