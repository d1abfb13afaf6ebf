// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/exit_report.h"

namespace ddsvfo {

// Each newline-separated piece of the losses read after the flush gets the prefix: "a\nb" becomes
// "ddsvfo: a\nddsvfo: b\n".
std::string port_exit_report(PortIo& port) {
  port.flush();
  const std::string losses = port.losses();
  std::string report;
  std::size_t begin = 0;
  while (begin < losses.size()) {
    std::size_t end = losses.find('\n', begin);
    if (end == std::string::npos) end = losses.size();
    report += "ddsvfo: " + losses.substr(begin, end - begin) + "\n";
    // Passes the size after an unterminated last line, ending the loop.
    begin = end + 1;
  }
  return report;
}

}  // namespace ddsvfo
