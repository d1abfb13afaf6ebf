#include "console/number_parse.h"

#include <cstddef>

#include "base/hex.h"

namespace ddsvfo {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_spaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

bool parse_real(std::string_view text, Extended& value) {
  return parse_extended(text.substr(skip_spaces(text)), value);
}

bool parse_integer(std::string_view text, std::int32_t& value) {
  value = 0;
  std::size_t i = skip_spaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::uint32_t magnitude = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i >= text.size() || hex_digit_value(text[i]) < 0) return false;
    // Only the low 32 bits are kept.
    for (; i < text.size() && hex_digit_value(text[i]) >= 0; ++i) {
      magnitude = (magnitude << 4) | static_cast<std::uint32_t>(hex_digit_value(text[i]));
    }
  } else {
    if (i >= text.size() || !is_digit(text[i])) return false;
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t decimal = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      decimal = decimal * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (decimal > limit) return false;
    }
    magnitude = static_cast<std::uint32_t>(decimal);
  }
  if (i != text.size()) return false;
  // Negation in 32 bits, two's complement: "-$80000000" stays -2147483648.
  if (negative) magnitude = 0u - magnitude;
  value = static_cast<std::int32_t>(magnitude);
  return true;
}

}  // namespace ddsvfo
