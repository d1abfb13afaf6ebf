// SPDX-License-Identifier: GPL-3.0-or-later
// The printer-port seam: the platform operations everything above runs on,
// and the backend behind them. They are shaped by the port's registers, not
// by I/O addresses: select one of the PC's three printer ports, write its
// data register, read its status register, flush. A backend reaches one
// port at a time (ppdev, direct I/O, GPIO lines, an FTDI chip, a simulator,
// or a recorder in tests); it is chosen at start-up and told which port to
// reach, and at what slow-down, whenever the DDS is initialised.
#ifndef DDSVFO_PORT_PORT_IO_H_
#define DDSVFO_PORT_PORT_IO_H_

#include <cstdint>
#include <string>

#include "base/status.h"
#include "port/printer_ports.h"

namespace ddsvfo {

class PortBackend {
 public:
  virtual ~PortBackend() = default;

  // The operator's slow-down count, given before every select_port. A
  // backend whose device clocks the writes out itself (FTDI bit-bang) sets
  // its clock from it at the selection; the others ignore it, as the line
  // driver's delay loop after every write paces them.
  virtual void set_slowdown(std::uint16_t count) { (void)count; }
  // Makes `port` (a row of the printer-port table) the one later accesses
  // reach, releasing the previous one if it differs. Returns OK when the
  // port can be reached, else a failure whose message is one line for the
  // operator saying why not and the usual fix. An unreachable port drops
  // writes and reads 0xFF, and so does a backend before its first selection.
  virtual Status select_port(const PrinterPort& port) = 0;
  // After a successful select_port: a one-line warning about the port
  // reached, which may be the wrong one, given once; "" for none.
  virtual std::string take_warning() { return ""; }
  // One byte to the selected port's data register.
  virtual void write_data(std::uint8_t value) = 0;
  // One byte from the selected port's status register.
  virtual std::uint8_t read_status() = 0;
  // End of a complete operation (initialisation or frequency load): a good
  // moment to flush buffered traces.
  virtual void flush() {}
  // How the bytes reach the port, in a few words for the screen: the device
  // or the addresses and the method ("/dev/parport0 (ppdev)", "I/O ports
  // 0x378 (direct)", "simulated"). When the last selection failed, or before
  // the first, "not available: " and the reason without its fix
  // ("not available: /dev/parport0: Permission denied").
  virtual std::string describe() const = 0;
  // False while the port cannot be reached (describe() then says "not
  // available: "): writes go nowhere and the status reads 0xFF until a
  // later selection reaches it. A backend that never loses its port keeps
  // the default.
  virtual bool available() const { return true; }
  // A descriptor that becomes readable (POLLIN) when the status register
  // may have changed, for a wait to sleep on instead of polling the status
  // (GPIO edge events, a watched status file); -1, the default, when the
  // port cannot tell (the printer port has no interrupt for pins 12 and 13)
  // and its status must be polled. Valid while the port is available; it
  // may change at a selection.
  virtual int status_change_descriptor() { return -1; }
  // After the descriptor was ready: takes what it announced, so that it is
  // not ready again for the same change, without waiting. The next
  // read_status reads the level as it is now, the last of a bounce.
  virtual void take_status_change() {}
  // What the backend lost while the program ran, as lines for the operator
  // ("" for nothing): a trace says how many of its lines it could not write,
  // and why. Asked at the end, after the last flush.
  virtual std::string losses() { return ""; }
};

// The platform operations over the backend in use, as the DDS link, the
// screens and the exit use them. Without a backend every port can be
// selected, a write goes nowhere and a read gives 0xFF, as on a PC without
// that port. app/ creates one and attaches the backend it chose.
class PortIo {
 public:
  PortIo() = default;
  explicit PortIo(PortBackend* backend) : backend_(backend) {}
  PortIo(const PortIo&) = delete;
  PortIo& operator=(const PortIo&) = delete;

  // Chooses the backend for every later access (null for none). The
  // backend must outlive its use.
  void attach(PortBackend* backend) { backend_ = backend; }

  // REQUIRES: 1 <= number <= 3 (the settings file's load repairs any other).
  Status select_port(int number);
  // The backend's take_warning; "" without one.
  std::string take_port_warning();
  // Every port write of the link comes through here, inline: one virtual
  // call into the backend.
  void write_data(std::uint8_t value) {
    if (backend_) backend_->write_data(value);
  }
  std::uint8_t read_status();
  // Tells the backend that a complete operation has ended.
  void flush();
  // The backend's describe(); "not available: no port backend" without one.
  std::string describe() const;
  // The backend's available(); false without one.
  bool port_available() const;
  // The backend's status_change_descriptor(); -1 without one.
  int status_change_descriptor() const;
  // The backend's take_status_change().
  void take_status_change();
  // Gives the backend the slow-down for its next selection; the DDS link
  // calls it just before select_port.
  void set_slowdown(std::uint16_t count);
  // The backend's losses; "" without one.
  std::string losses();

 private:
  PortBackend* backend_ = nullptr;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_IO_H_
