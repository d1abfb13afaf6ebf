#include "console/number_parse.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>

#include "base/hex.h"

namespace ddsvfo {

namespace {

constexpr int kMaxExponent = 4998;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_spaces(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// The C locale, whatever the program's locale says the decimal point is.
locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

bool parse_real(std::string_view text, long double& value) {
  value = 0;
  std::size_t i = skip_spaces(text);
  const std::size_t number_start = i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  bool mantissa_digits = false;
  bool point = false;
  while (i < text.size() && is_digit(text[i])) ++i, mantissa_digits = true;
  if (i < text.size() && text[i] == '.') {
    point = true;
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, mantissa_digits = true;
  }
  if (!mantissa_digits && !point) return false;

  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    // The bound is the same on both sides, so the sign only matters to the
    // conversion below.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= text.size() || !is_digit(text[i])) return false;
    long exponent = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
      // Saturates: anything past the bound fails alike.
      if (exponent <= kMaxExponent) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponent > kMaxExponent) return false;
  }
  if (i != text.size()) return false;

  // "." and "-." have no digits for the library to read: they are zero.
  if (!mantissa_digits) {
    value = negative ? -0.0L : 0.0L;
    return true;
  }
  // The syntax is ours and already checked; the library only does the
  // correctly rounded conversion, and it accepts every text that passed.
  const std::string checked(text.substr(number_start));
  errno = 0;
  char* end = nullptr;
  const long double result = strtold_l(checked.c_str(), &end, c_locale());
  if (end != checked.c_str() + checked.size()) return false;
  // ERANGE also reports an underflow, which is silent here: the result is
  // the nearest extended number, a subnormal or zero.
  if (errno == ERANGE && std::isinf(result)) return false;
  value = result;
  return true;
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
