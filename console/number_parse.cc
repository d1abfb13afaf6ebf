// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/number_parse.h"

#include <cstddef>
#include <string>

#include "base/hex.h"

namespace ddsvfo {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_spaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` ends with `unit` (lower case), in any case.
bool ends_with_unit(std::string_view text, std::string_view unit) {
  if (text.size() < unit.size()) return false;
  const std::string_view end = text.substr(text.size() - unit.size());
  for (std::size_t i = 0; i < unit.size(); ++i) {
    if (lower(end[i]) != unit[i]) return false;
  }
  return true;
}

// `number` (parse_real's syntax, or not: then the result fails to parse as
// well) with its decimal point moved `places` to the right (left when
// negative). The digits stay as typed, only zeros are added, so the value
// read is the decimal scaled by a power of ten, exactly.
std::string move_point(std::string_view number, int places) {
  std::size_t i = skip_spaces(number);
  std::string out(number.substr(0, i));
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) out += number[i++];
  std::string whole, fraction;
  while (i < number.size() && is_digit(number[i])) whole += number[i++];
  const bool point = i < number.size() && number[i] == '.';
  if (point) {
    ++i;
    while (i < number.size() && is_digit(number[i])) fraction += number[i++];
  }
  // A text with neither digits nor a point is no number: keep it so.
  if (whole.empty() && fraction.empty() && !point) return std::string(number);
  for (; places > 0; --places) {
    whole += fraction.empty() ? '0' : fraction.front();
    if (!fraction.empty()) fraction.erase(0, 1);
  }
  for (; places < 0; ++places) {
    fraction.insert(0, 1, whole.empty() ? '0' : whole.back());
    if (!whole.empty()) whole.pop_back();
  }
  out += whole;
  out += '.';
  out += fraction;
  out += number.substr(i);  // the exponent, if any, or what fails
  return out;
}

}  // namespace

bool parse_kilohertz(std::string_view text, Extended& khz) {
  struct Unit {
    std::string_view name;
    int places;  // of the decimal point, to the right, from this unit to kHz
  };
  // Longest first, so that "khz" is not read as "hz" after a 'k'.
  static constexpr Unit kUnits[] = {{"khz", 0}, {"mhz", 3}, {"hz", -3}, {"k", 0}, {"m", 3}};
  for (const Unit& unit : kUnits) {
    if (!ends_with_unit(text, unit.name)) continue;
    std::string_view number = text.substr(0, text.size() - unit.name.size());
    if (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    // What is left must end in the number itself, not in a blank, a sign
    // or an exponent letter.
    if (number.empty() || !(is_digit(number.back()) || number.back() == '.')) break;
    return parse_real(move_point(number, unit.places), khz);
  }
  return parse_real(text, khz);
}

bool parse_real(std::string_view text, Extended& value) {
  return parse_extended(text.substr(skip_spaces(text)), value);
}

bool parse_integer(std::string_view text, std::int32_t& value) {
  value = 0;
  std::size_t i = skip_spaces(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  std::uint32_t magnitude = 0;
  const bool dollar = i < text.size() && text[i] == '$';
  const bool zero_x = i + 1 < text.size() && text[i] == '0' && lower(text[i + 1]) == 'x';
  if (dollar || zero_x) {
    i += dollar ? 1 : 2;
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
