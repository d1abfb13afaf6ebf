// SPDX-License-Identifier: GPL-3.0-or-later
// Reads back a port trace: one line per data-register write, two upper-case
// hex digits each ("F9"), as the trace wrapper writes them. The tests read
// the file with the shared test helpers and hand its text here.
#ifndef DDSVFO_DDS_TRACE_READER_H_
#define DDSVFO_DDS_TRACE_READER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace ddsvfo {

// The bytes of `text`, in order. Returns false at the first line that is not
// two upper-case hex digits followed by a newline, with its 1-based number
// in `bad_line`.
[[nodiscard]] bool parse_trace(const std::string& text, std::vector<std::uint8_t>* bytes,
                               int* bad_line);

}  // namespace ddsvfo

#endif  // DDSVFO_DDS_TRACE_READER_H_
