// SPDX-License-Identifier: GPL-3.0-or-later
// The ways of reaching a printer port, one row each in one table from which
// the command line (--port=NAME and each method's own options) and --help are
// built. The first row is the default:
//   ppdev   the kernel's /dev/parportN whose base address matches
//   direct  x86 I/O ports through ioperm (root or CAP_SYS_RAWIO)
//   gpio    the lines of a GPIO chip through libgpiod (built where found)
//   ftdi    an FTDI USB chip in bit-bang mode through libftdi1 (likewise)
//   sim     no hardware; status reads come from a file, or 0xFF
// Any of them may be wrapped in a trace that appends one line per
// data-register write: the byte sent, as two upper-case hex digits.
//
// A new method is its backend's file (the class, whose describe() gives the
// main screen its port line, and the factory its header declares, built by
// port/CMakeLists.txt) and one row of the table in port_backends.cc; the
// command line and --help need no change.
#ifndef DDSVFO_PORT_PORT_BACKENDS_H_
#define DDSVFO_PORT_PORT_BACKENDS_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "port/port_io.h"

namespace ddsvfo {

// The values of a method's own options as the command line gave them, by
// option name: {"device", "/dev/parport1"}.
using PortBackendValues = std::map<std::string, std::string, std::less<>>;

// A backend together with the call layer it runs on, which it owns: the
// calls are made before the backend and go after it. For the factories,
// which make the real call layer for each backend they make (the call
// layers hold the devices they have open).
template <typename Calls>
struct OwnedCalls {
  std::unique_ptr<Calls> calls;
};
template <typename Port, typename Calls>
class WithOwnCalls : private OwnedCalls<Calls>, public Port {
 public:
  // REQUIRES: `calls` is not null.
  template <typename... Args>
  explicit WithOwnCalls(std::unique_ptr<Calls> calls, Args&&... args)
      : OwnedCalls<Calls>{std::move(calls)},
        Port(*OwnedCalls<Calls>::calls, std::forward<Args>(args)...) {}
};

// The value of option `name` in `values`, "" when it was not given.
std::string port_backend_value(const PortBackendValues& values, std::string_view name);

// How many signals the link has, in the order in which a method's option
// that places them names them: SDATA,SCLK,FSYNC,SEL12,SEL13 (SEL12 and
// SEL13 the inputs read into status bits 5 and 4, printer-port pins 12 and
// 13).
inline constexpr int kLinkSignals = 5;

// The value of such an option, e.g. "17,27,22,23,24": five different decimal
// numbers (a GPIO line offset, an FTDI D bit), each at most `largest`,
// separated by commas, into `numbers`. Fails (InvalidArgument) with a
// one-line reason naming --`option`.
Status parse_link_signals(std::string_view text, unsigned largest, const char* option,
                          unsigned (&numbers)[kLinkSignals]);

// One option of a method, given as --NAME=VALUE with a non-empty value.
struct PortBackendOption {
  const char* name;   // "device"
  const char* value;  // what --help calls the value: "DEVICE"
  const char* help;   // for --help: a line, or lines split by '\n'
};

// One row of the table.
struct PortMethod {
  const char* name;  // --port=NAME
  const char* help;  // one line for --help
  // Builds the backend from the values of the method's options into
  // `*backend`. Fails with a one-line reason when they cannot work; nothing
  // has been written then. A port that cannot be reached is no error here:
  // select_port says so.
  Status (*make)(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend);
  std::vector<PortBackendOption> options;  // the method's own, none for most
};

// The table, the default first.
const std::vector<PortMethod>& port_methods();

// The row named `name`, or null.
const PortMethod* find_port_method(std::string_view name);

// How the command line chose to reach the port.
struct PortOptions {
  const PortMethod* method = &port_methods().front();  // --port
  PortBackendValues values;  // options of `method` only, as the command line ensures
  std::string trace_file;    // --trace: append every data-register write here
};

// Builds the backend for `options` into `*backend`, in a trace when one is
// asked for. Fails with a one-line reason when the options cannot work (the
// trace file cannot be opened, or the method refuses its values); nothing
// has been written then.
Status make_port_backend(const PortOptions& options, std::unique_ptr<PortBackend>* backend);

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_BACKENDS_H_
