// SPDX-License-Identifier: GPL-3.0-or-later
// The extended real's MPFR path apart, for the tests that hold it against
// the comparison on the bits. The program uses the operators of
// base/extended.h.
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

}  // namespace ddsvfo::extended_internal

#endif  // DDSVFO_BASE_EXTENDED_INTERNAL_H_
