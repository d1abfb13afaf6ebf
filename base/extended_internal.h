// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways the extended real computes, apart, for the tests that hold
// one against the other. The program uses the operators of
// base/extended.h, which take the integer path when it applies and MPFR
// otherwise.
#ifndef DDSVFO_BASE_EXTENDED_INTERNAL_H_
#define DDSVFO_BASE_EXTENDED_INTERNAL_H_

#include <compare>

#include "base/extended.h"

namespace ddsvfo::extended_internal {

// Through MPFR, whatever the operands: the results of base/extended.h.
Extended mpfr_add(Extended a, Extended b);
Extended mpfr_subtract(Extended a, Extended b);
Extended mpfr_multiply(Extended a, Extended b);
Extended mpfr_divide(Extended a, Extended b);
std::partial_ordering mpfr_compare(Extended a, Extended b);

// In integer arithmetic, for the common case only: both operands normal
// numbers (or a zero where the result is then exact), and a result that is
// normal after rounding; a division only by a power of two. Each returns
// false, leaving `result` alone, for every case that is not its own.
[[nodiscard]] bool fast_add(Extended a, Extended b, Extended& result);
[[nodiscard]] bool fast_subtract(Extended a, Extended b, Extended& result);
[[nodiscard]] bool fast_multiply(Extended a, Extended b, Extended& result);
[[nodiscard]] bool fast_divide(Extended a, Extended b, Extended& result);

}  // namespace ddsvfo::extended_internal

#endif  // DDSVFO_BASE_EXTENDED_INTERNAL_H_
