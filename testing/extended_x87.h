// SPDX-License-Identifier: GPL-3.0-or-later
// The x86-64 machine's own extended arithmetic as the reference for
// Extended: the x87 unit through `long double`, and glibc's strtold and
// printf for the decimal conversions, exactly as the program used them
// before it had a type of its own. With it, the random and edge-case
// operands the differential check and the golden file are made of.
// Built on x86-64 only.
#ifndef DDSVFO_TESTING_EXTENDED_X87_H_
#define DDSVFO_TESTING_EXTENDED_X87_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testing/extended_cases.h"

namespace ddsvfo {

// The result the x87 and glibc give for the case, in evaluate()'s form.
// A pseudo-denormal's decimal digits are those of the value the x87
// computes with (glibc's printf would drop its integer bit).
std::string x87_reference(const ExtendedCase& c);

// What glibc's printf alone makes of a pattern's 18 digits: differs from
// x87_reference for pseudo-denormals only.
std::string glibc_digits(Extended x);

// Operands for each operation, random and reproducible from the seed, with
// most weight on the cases where an implementation goes wrong: results near
// a tie, in the denormal range and at the ends of the exponent range,
// cancellation, sums whose round and sticky bits come from far below, the
// special patterns, texts at and next to the midpoint of two neighbours,
// 18-digit ties.
class ExtendedCaseGenerator {
 public:
  // `short_texts` keeps every parse text under a few hundred characters
  // (no exact midpoints of the far ends, whose decimals have thousands).
  explicit ExtendedCaseGenerator(std::uint64_t seed, bool short_texts = false);
  ExtendedCase next(ExtendedOp op);

 private:
  std::uint64_t bits64() { return rng_(); }
  int uniform(int low, int high);  // inclusive
  bool chance(double p);
  std::uint64_t significand();     // integer bit set, in one of several patterns
  Extended special();              // zeros, infinities, NaNs, invalid patterns, the extremes
  Extended finite();
  Extended special_finite();
  Extended operand();
  Extended near(Extended a, int spread);
  Extended apart(Extended a);
  Extended near_integer(int low_bits, int high_bits);
  Extended decimal_tie();
  std::string decimal_text();
  std::string midpoint_text();
  std::string syntax_text();

  std::mt19937_64 rng_;
  bool short_texts_;
};

struct DifferentialResult {
  std::uint64_t cases = 0;
  std::uint64_t mismatches = 0;
  std::vector<std::string> examples;  // the first few mismatching lines, with the x87's result
  // For digits: the pseudo-denormals met, and how many of them glibc's
  // printf of the raw pattern shows differently from the x87's value.
  std::uint64_t pseudo_denormals = 0;
  std::uint64_t glibc_raw_differs = 0;
};

// `cases` cases of `op` from a generator seeded with `seed`, each computed
// by Extended and by the x87, and the differences counted.
DifferentialResult run_differential(ExtendedOp op, std::uint64_t cases, std::uint64_t seed,
                                    bool short_texts = false);

// Adds the counts of `more` to `total` (keeping the first examples).
void merge(DifferentialResult& total, const DifferentialResult& more);

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_EXTENDED_X87_H_
