// The five signals of the link in the order the line and pin options name
// them, SDATA,SCLK,FSYNC,SEL12,SEL13, each given as a small number (a GPIO
// line offset, an FTDI D bit).
#ifndef DDSVFO_PORT_SIGNAL_LIST_H_
#define DDSVFO_PORT_SIGNAL_LIST_H_

#include <string>
#include <string_view>

namespace ddsvfo {

inline constexpr int kSignalCount = 5;

// Five different decimal numbers, each at most `largest`, separated by
// commas, into `numbers`. Returns false with a one-line reason in `error`
// naming `option`.
[[nodiscard]] bool parse_signal_list(std::string_view text, unsigned largest, const char* option,
                                     unsigned numbers[kSignalCount], std::string* error);

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_SIGNAL_LIST_H_
