// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_backends.h"

#include "port/ftdi_calls.h"
#include "port/gpiod_calls.h"
#include "port/port_direct.h"
#include "port/port_ftdi.h"
#include "port/port_gpio.h"
#include "port/port_ppdev.h"
#include "port/port_sim.h"
#include "port/port_trace.h"

namespace ddsvfo {

// Holds the table of port methods and turns a chosen one into a backend. Each entry pairs a name
// with a factory and the options it takes; find_port_method searches the table, and
// make_port_backend runs the chosen factory and wraps its port in a trace when a trace file is
// named. port_backend_value and parse_link_signals read option values. The table is built once, on
// the first call, so pointers to its entries stay valid.
const std::vector<PortMethod>& port_methods() {
  static const std::vector<PortMethod> kMethods = {
      {"ppdev", "the kernel's /dev/parportN", make_ppdev_port,
       {{"device", "DEVICE", "use this /dev/parportN for any port number"}}},
      {"direct", "I/O ports, needs root", make_direct_port, {}},
      {"gpio",
       gpiod_calls_built() ? "GPIO lines through libgpiod, e.g. a Raspberry Pi header"
                     : "GPIO lines (not built: libgpiod was not found)",
       make_gpio_port,
       {{"gpio-chip", "NAME",
         "the GPIO chip (default: the Raspberry Pi\n"
         "header's, found by its label, else gpiochip0)"},
        {"gpio-lines", "LINES",
         "line offsets of SDATA,SCLK,FSYNC,SEL12,SEL13\n"
         "(SEL12, SEL13: the inputs for pins 12, 13); default\n"
         "17,27,22,23,24, on a Raspberry Pi header pins 11, 13,\n"
         "15, 16, 18, and ground on pin 14"}}},
      {"ftdi",
       ftdi_calls_built() ? "an FTDI USB chip (FT232R, FT2232, ...) in bit-bang mode"
                    : "an FTDI USB chip (not built: libftdi1 was not found)",
       make_ftdi_port,
       {{"ftdi", "DESCRIPTION",
         "libftdi's device string, i:VID:PID[:N],\n"
         "s:VID:PID:SERIAL or d:BUS/DEV (default i:0x0403:0x6001,\n"
         "the first FT232R; FT2232 0x6010, FT4232 0x6011,\n"
         "FT232H 0x6014, FT-X 0x6015)"},
        {"ftdi-interface", "X",
         "the channel X: A or B of an FT2232, A to D\n"
         "of an FT4232 (default A)"},
        {"ftdi-pins", "BITS",
         "D bits of SDATA,SCLK,FSYNC,SEL12,SEL13\n"
         "(default 0,1,2,5,4: FT232R TXD, RXD, RTS#, DSR#, DTR#)"}}},
      {"sim", "no hardware", make_sim_port,
       {{"status-file", "FILE", "the status byte (e.g. 0x30) is read from FILE\n"
                        "(bit 5 is pin 12, bit 4 is pin 13)"}}},
  };
  return kMethods;
}

// The match is exact, case included; an unknown name gives null, which callers must check before
// using the entry.
const PortMethod* find_port_method(std::string_view name) {
  for (const PortMethod& method : port_methods()) {
    if (name == method.name) return &method;
  }
  return nullptr;
}

// An option that was not given and one given as empty text both come back empty.
std::string port_backend_value(const PortBackendValues& values, std::string_view name) {
  const auto it = values.find(name);
  return it == values.end() ? "" : it->second;
}

// Fills `numbers` in text order: "17,27,22,23,24" puts 17 in numbers[0] and 24 in numbers[4].
// `largest` itself is allowed. On failure the array may already be partly overwritten.
Status parse_link_signals(std::string_view text, unsigned largest, const char* option,
                          unsigned (&numbers)[kLinkSignals]) {
  int count = 0;
  bool ok = true;
  std::size_t start = 0;
  while (ok) {
    const std::size_t comma = text.find(',', start);
    const std::string_view field = text.substr(start, comma == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : comma - start);
    unsigned value = 0;
    // The count test stops a sixth field before it is written past the array. Five digits keep an
    // accepted value at 99999 or less; an empty field, as in "1,,2", is refused.
    ok = !field.empty() && field.size() <= 5 && count < kLinkSignals;
    for (char c : field) {
      ok = ok && c >= '0' && c <= '9';
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Tested before the range, so malformed text gets the format message rather than a complaint
    // about a meaningless value.
    if (!ok) break;
    if (value > largest) {
      return Status::InvalidArgument(
          "--" + std::string(option), std::to_string(value) + " is above " + std::to_string(largest));
    }
    numbers[count++] = value;
    // Must come before the step past the comma: npos + 1 wraps to 0 and would parse the text again
    // from its start.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (!ok || count != kLinkSignals) {
    return Status::InvalidArgument("--" + std::string(option) +
                                   " wants five numbers SDATA,SCLK,FSYNC,SEL12,SEL13");
  }
  // Numbers are compared, not their spelling, so "7" and "07" clash.
  for (int i = 0; i < kLinkSignals; ++i) {
    for (int j = i + 1; j < kLinkSignals; ++j) {
      if (numbers[i] == numbers[j]) {
        return Status::InvalidArgument("--" + std::string(option) + " names " +
                                       std::to_string(numbers[i]) + " twice");
      }
    }
  }
  return Status::OK();
}

// `options.method` must not be null. `*backend` is assigned only on success.
Status make_port_backend(const PortOptions& options, std::unique_ptr<PortBackend>* backend) {
  std::unique_ptr<PortBackend> made;
  // The port is made first, so when its factory fails the trace file is not opened.
  if (Status status = options.method->make(options.values, &made); !status.ok()) return status;
  if (options.trace_file.empty()) {
    *backend = std::move(made);
    return Status::OK();
  }
  std::unique_ptr<TracePort> trace;
  Status status = TracePort::open(options.trace_file, std::move(made), &trace);
  if (status.ok()) *backend = std::move(trace);
  return status;
}

}  // namespace ddsvfo
