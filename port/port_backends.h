// The ways of reaching a printer port on Linux, chosen on the command line:
//   ppdev   the kernel's /dev/parportN whose base address matches (default)
//   direct  x86 I/O ports through ioperm (root or CAP_SYS_RAWIO)
//   sim     no hardware; status reads come from a file, or 0xFF
// Any of them may be wrapped in a trace that appends one line per
// data-register write: the byte sent, as two upper-case hex digits.
#ifndef DDSVFO_PORT_PORT_BACKENDS_H_
#define DDSVFO_PORT_PORT_BACKENDS_H_

#include <memory>
#include <string>

#include "port/port_io.h"

namespace ddsvfo {

enum class PortMethod { kPpdev, kDirect, kSim };

struct PortOptions {
  PortMethod method = PortMethod::kPpdev;
  std::string device;       // --device: use this /dev/parportN whatever the port number
  std::string status_file;  // --status-file: sim status byte, re-read at every read
  std::string trace_file;   // --trace: append every data-register write here
};

// Builds the backend for `options`. Returns null with a one-line reason in
// `error` when the options cannot work (the trace file cannot be opened);
// nothing has been written then. REQUIRES: `device` only with ppdev, as the
// command line ensures.
// A port that cannot be reached is no error here: select_port says so.
std::unique_ptr<PortBackend> make_port_backend(const PortOptions& options, std::string* error);

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_BACKENDS_H_
