// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/extended_cases.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace ddsvfo {

namespace {

// Writes test cases of the extended real's operations as lines of text, reads them back, and
// computes a case's result in the same textual form. One table pairs each op with its word and
// serves both directions. case_line and parse_case_line must stay mirror images: the op decides
// which operands stand on the line, and the result follows them, except for parse, where it comes
// first. Results are exact strings, so they can be compared for plain equality.
struct OpName {
  ExtendedOp op;
  const char* name;
};
constexpr OpName kOpNames[] = {
    {ExtendedOp::kFromInt, "int"},   {ExtendedOp::kAdd, "add"},       {ExtendedOp::kSub, "sub"},
    {ExtendedOp::kMul, "mul"},       {ExtendedOp::kDiv, "div"},       {ExtendedOp::kCompare, "cmp"},
    {ExtendedOp::kWord, "word"},     {ExtendedOp::kTruncate, "trunc"}, {ExtendedOp::kDigits, "digits"},
    {ExtendedOp::kParse, "parse"},
};

std::string flags(std::initializer_list<bool> values) {
  std::string text;
  for (bool v : values) text += v ? '1' : '0';
  return text;
}

// Splits off the next blank-separated word.
std::string_view next_word(std::string_view& rest) {
  // Two blanks in a row yield an empty word, which parse_case_line rejects wherever it turns up.
  const std::size_t end = rest.find(' ');
  const std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return word;
}

bool parse_int32(std::string_view text, std::int32_t& value) {
  // The longest int32, "-2147483648", has 11 characters. The limit keeps the copy inside the
  // buffer and the number within the range of strtoll. The copy is needed because a string_view
  // has no terminating null.
  if (text.empty() || text.size() > 11) return false;
  char buffer[16];
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  char* end = nullptr;
  const long long v = std::strtoll(buffer, &end, 10);
  // strtoll stops at the first character it cannot use, so "12x" and a lone "-" fail the
  // comparison with the end.
  if (end != buffer + text.size() || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

const char* op_name(ExtendedOp op) {
  for (const OpName& n : kOpNames) {
    if (n.op == op) return n.name;
  }
  return "?";
}

std::string evaluate(const ExtendedCase& c) {
  const Extended a = c.a, b = c.b;
  switch (c.op) {
    case ExtendedOp::kFromInt:
      return bits_text(Extended(c.integer));
    case ExtendedOp::kAdd:
      return bits_text(a + b);
    case ExtendedOp::kSub:
      return bits_text(a - b);
    case ExtendedOp::kMul:
      return bits_text(a * b);
    case ExtendedOp::kDiv:
      return bits_text(a / b);
    case ExtendedOp::kCompare:
      // The order of the six flags is part of the line format: 1 against 2 gives "110100".
      return flags({a < b, a <= b, a == b, a != b, a > b, a >= b});
    case ExtendedOp::kWord: {
      char text[16];
      // The cast to unsigned makes a word of -1 come out as FFFFFFFF.
      std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(round_to_word(a)));
      return text;
    }
    case ExtendedOp::kTruncate:
      return std::to_string(truncate_to_int32(a));
    case ExtendedOp::kDigits: {
      const ExtendedDecimal d = to_decimal(a);
      return std::string(d.digits, kDecimalDigits) + "e" + std::to_string(d.exponent);
    }
    case ExtendedOp::kParse: {
      // Starts at one rather than zero, so a failing parse that leaves the value alone shows up as
      // "fail-but-" with the bits of one. A negative zero is reported too, since its sign bit is
      // set.
      Extended value(1);
      if (parse_extended(c.text, value)) return bits_text(value);
      // A failure must leave +0.
      return value.bits().significand == 0 && value.bits().sign_exponent == 0
                 ? "fail"
                 : "fail-but-" + bits_text(value);
    }
  }
  return "?";
}

std::string case_line(const ExtendedCase& c, const std::string& result) {
  std::string line = op_name(c.op);
  switch (c.op) {
    case ExtendedOp::kFromInt:
      line += " " + std::to_string(c.integer);
      break;
    case ExtendedOp::kAdd:
    case ExtendedOp::kSub:
    case ExtendedOp::kMul:
    case ExtendedOp::kDiv:
    case ExtendedOp::kCompare:
      line += " " + bits_text(c.a) + " " + bits_text(c.b);
      break;
    case ExtendedOp::kWord:
    case ExtendedOp::kTruncate:
    case ExtendedOp::kDigits:
      line += " " + bits_text(c.a);
      break;
    case ExtendedOp::kParse:
      // With the text "1 5" and the result "fail" this gives "parse fail 1 5"; the reader takes
      // everything after the result's blank as text.
      return line + " " + result + " " + c.text;
  }
  return line + " " + result;
}

// On false, `c` and `result` may already have been changed, so they are meaningful only after
// true.
bool parse_case_line(std::string_view line, ExtendedCase& c, std::string& result) {
  if (line.empty() || line[0] == '#') return false;
  std::string_view rest = line;
  const std::string_view name = next_word(rest);
  bool known = false;
  for (const OpName& n : kOpNames) {
    if (name == n.name) c.op = n.op, known = true;
  }
  if (!known) return false;
  // Clears whatever an earlier line left in `c`, keeping the op just found, so one case object can
  // be reused for many lines.
  c = ExtendedCase{c.op, Extended(), Extended(), 0, ""};
  switch (c.op) {
    case ExtendedOp::kFromInt:
      if (!parse_int32(next_word(rest), c.integer)) return false;
      break;
    case ExtendedOp::kAdd:
    case ExtendedOp::kSub:
    case ExtendedOp::kMul:
    case ExtendedOp::kDiv:
    case ExtendedOp::kCompare:
      // The left side of || runs first, which is what makes the first word A and the second B.
      if (!parse_bits_text(next_word(rest), c.a) || !parse_bits_text(next_word(rest), c.b)) {
        return false;
      }
      break;
    case ExtendedOp::kWord:
    case ExtendedOp::kTruncate:
    case ExtendedOp::kDigits:
      if (!parse_bits_text(next_word(rest), c.a)) return false;
      break;
    case ExtendedOp::kParse: {
      // The text may be empty or hold blanks: it is all the rest.
      const std::size_t blank = rest.find(' ');
      // "parse fail" without a blank after it is damaged, whereas "parse fail " is a case with
      // empty text.
      if (blank == std::string_view::npos) return false;
      result = std::string(rest.substr(0, blank));
      c.text = std::string(rest.substr(blank + 1));
      return true;
    }
  }
  result = std::string(next_word(rest));
  // A missing result or an extra word after it marks the line as damaged.
  return !result.empty() && rest.empty();
}

}  // namespace ddsvfo
