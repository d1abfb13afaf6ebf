// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/number_format.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ddsvfo {

namespace {

constexpr int kSignificantDigits = kDecimalDigits;  // 18
// Magnitudes whose 18-digit form has a decimal exponent of this or more are
// written in E-notation.
constexpr int kFirstExponentForm = 36;

std::string pad_left(std::string text, int width) {
  if (width > 0 && static_cast<int>(text.size()) < width) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

// The magnitude rounded to 18 significant digits: `digits` holds them,
// d0 d1 ... d17, and the value is d0.d1...d17 x 10^exponent. The extended
// real converts exactly to the nearest 18 digits, ties to even; every later
// step works on these decimal digits only, so no binary rounding can turn
// 0.0100000000000000000 back into 0.00999...
using Decimal18 = ExtendedDecimal;

// Adds one unit in the last place of a string of decimal digits.
void increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(0, 1, '1');
}

std::string exponent_form(bool negative, const Decimal18& d) {
  std::string text(1, negative ? '-' : ' ');
  text += d.digits[0];
  text += '.';
  text.append(d.digits + 1, kSignificantDigits - 1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%04d", d.exponent < 0 ? '-' : '+',
                std::abs(d.exponent));
  return text + exponent;
}

// The 18 digits rounded half up at the `decimals`-th place after the point,
// as the digits of value x 10^decimals (no leading zeros, at least "0").
std::string scaled_digits(const Decimal18& d, int decimals) {
  const std::string_view all(d.digits, kSignificantDigits);
  // Position, in `all`, of the digit in the last place kept.
  const int last_kept = d.exponent + decimals;
  std::string digits;
  if (last_kept >= kSignificantDigits - 1) {
    digits.assign(all);
    digits.append(static_cast<std::size_t>(last_kept - (kSignificantDigits - 1)), '0');
  } else if (last_kept >= 0) {
    digits.assign(all.substr(0, static_cast<std::size_t>(last_kept) + 1));
    if (all[static_cast<std::size_t>(last_kept) + 1] >= '5') increment(digits);
  } else if (last_kept == -1) {
    // Only the first digit is below the last place: it alone decides.
    digits = all[0] >= '5' ? "1" : "0";
  } else {
    digits = "0";
  }
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? "0" : digits.substr(first);
}

}  // namespace

std::string format_integer(long long value, int width) {
  return pad_left(std::to_string(value), width);
}

std::string format_fixed(Extended value, int width, int decimals) {
  if (value.is_nan()) return pad_left("NAN", width);
  const bool negative = value.signbit();
  if (value.is_infinity()) return pad_left(negative ? "-INF" : "INF", width);
  if (decimals < 0) decimals = 0;

  const Decimal18 d = to_decimal(value);
  if (d.digits[0] != '0' && d.exponent >= kFirstExponentForm) {
    return pad_left(exponent_form(negative, d), width);
  }

  std::string digits = scaled_digits(d, decimals);
  const std::size_t places = static_cast<std::size_t>(decimals);
  if (digits.size() <= places) digits.insert(0, places + 1 - digits.size(), '0');
  std::string text = negative ? "-" : "";
  text.append(digits, 0, digits.size() - places);
  if (decimals > 0) {
    text += '.';
    text.append(digits, digits.size() - places, places);
  }
  return pad_left(std::move(text), width);
}

}  // namespace ddsvfo
