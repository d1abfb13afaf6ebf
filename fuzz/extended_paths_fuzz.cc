// SPDX-License-Identifier: GPL-3.0-or-later
// The extended real's operators on two arbitrary ten-byte patterns give
// the bits of its MPFR path, whichever way they compute: the integer path
// of the common case must never differ from it.
#include <compare>
#include <cstdint>
#include <cstdlib>

#include "base/extended.h"
#include "base/extended_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ddsvfo;
  if (size != 2 * kExtendedSize) return -1;
  const Extended a = Extended::from_bytes(data), b = Extended::from_bytes(data + kExtendedSize);
  if (!same_bits(a + b, extended_internal::mpfr_add(a, b))) std::abort();
  if (!same_bits(a - b, extended_internal::mpfr_subtract(a, b))) std::abort();
  if (!same_bits(a * b, extended_internal::mpfr_multiply(a, b))) std::abort();
  if (!same_bits(a / b, extended_internal::mpfr_divide(a, b))) std::abort();
  if ((a <=> b) != extended_internal::mpfr_compare(a, b)) std::abort();
  return 0;
}
