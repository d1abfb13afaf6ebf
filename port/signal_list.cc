/*
 * Turns an option's text into five distinct numbers or a one-line reason for refusing it. A single
 * pass cuts the text at the commas and stores each number once it is checked. The search for
 * duplicates comes last, when the count is known to be right and every entry is filled. After a
 * failure `numbers` may already hold the leading fields.
 */
#include "port/signal_list.h"

namespace ddsvfo {

bool parse_signal_list(std::string_view text, unsigned largest, const char* option,
                       unsigned numbers[kSignalCount], std::string* error) {
  int count = 0;
  bool ok = true;
  std::size_t start = 0;
  while (ok) {
    const std::size_t comma = text.find(',', start);
    const std::string_view field = text.substr(start, comma == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : comma - start);
    unsigned value = 0;
    // Five digits keep the value at 99999 or less, and the count test stops a sixth field before
    // it is stored past the array.
    ok = !field.empty() && field.size() <= 5 && count < kSignalCount;
    for (char c : field) {
      ok = ok && c >= '0' && c <= '9';
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (!ok) break;
    if (value > largest) {
      *error = std::string(option) + ": " + std::to_string(value) + " is above " +
               std::to_string(largest);
      return false;
    }
    numbers[count++] = value;
    if (comma == std::string_view::npos) break;
    // After a trailing comma this equals the text's size, so the next field is empty and is
    // refused.
    start = comma + 1;
  }
  if (!ok || count != kSignalCount) {
    *error = std::string(option) + " wants five numbers SDATA,SCLK,FSYNC,SEL12,SEL13";
    return false;
  }
  for (int i = 0; i < kSignalCount; ++i) {
    for (int j = i + 1; j < kSignalCount; ++j) {
      if (numbers[i] == numbers[j]) {
        *error = std::string(option) + " names " + std::to_string(numbers[i]) + " twice";
        return false;
      }
    }
  }
  return true;
}

}  // namespace ddsvfo
