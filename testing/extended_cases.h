// SPDX-License-Identifier: GPL-3.0-or-later
// Test cases of the extended real's operations as one line of text each,
// with the result: the form of the golden file that every machine replays,
// and of the differential check against the x87 on x86-64.
//
//   int    I        R      from int32 (I decimal)
//   add    A B      R      also sub, mul, div
//   cmp    A B      F      F: six digits 0/1, the results of < <= == != > >=
//   word   A        W      round_to_word, W eight hex digits
//   trunc  A        I      truncate_to_int32, I decimal
//   digits A        D      to_decimal, D "ddddddddddddddddddeX" (18 digits)
//   parse  R|fail   TEXT   parse_extended of the rest of the line after one blank
//
// A, B and R are bits_text() forms, "SSSS:MMMMMMMMMMMMMMMM".
#ifndef DDSVFO_TESTING_EXTENDED_CASES_H_
#define DDSVFO_TESTING_EXTENDED_CASES_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "base/extended.h"
#include "testing/extended_text.h"

namespace ddsvfo {

enum class ExtendedOp { kFromInt, kAdd, kSub, kMul, kDiv, kCompare, kWord, kTruncate, kDigits, kParse };
inline constexpr ExtendedOp kAllExtendedOps[] = {
    ExtendedOp::kFromInt, ExtendedOp::kAdd,  ExtendedOp::kSub,      ExtendedOp::kMul,
    ExtendedOp::kDiv,     ExtendedOp::kCompare, ExtendedOp::kWord,  ExtendedOp::kTruncate,
    ExtendedOp::kDigits,  ExtendedOp::kParse,
};

// The first word of the op's lines.
const char* op_name(ExtendedOp op);

// For test names and messages.
inline void PrintTo(ExtendedOp op, std::ostream* out) { *out << op_name(op); }

struct ExtendedCase {
  ExtendedOp op = ExtendedOp::kAdd;
  Extended a, b;              // the operands the op takes
  std::int32_t integer = 0;   // kFromInt
  std::string text;           // kParse
};

// The case's result as the line writes it, computed with Extended.
std::string evaluate(const ExtendedCase& c);

// The whole line of a case and its result, and back. parse_case_line
// returns false for a line that is not a case (blank, '#' comment, damage).
std::string case_line(const ExtendedCase& c, const std::string& result);
[[nodiscard]] bool parse_case_line(std::string_view line, ExtendedCase& c, std::string& result);

}  // namespace ddsvfo

#endif  // DDSVFO_TESTING_EXTENDED_CASES_H_
