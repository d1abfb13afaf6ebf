// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_direct.h"

#include <cerrno>

#include "port/port_messages.h"

namespace ddsvfo {

namespace {

// Reaches the port with ioperm, outb and inb, and lets granted_ decide what each call may do. Only
// a successful ioperm in select_port sets it, and release clears it; without it writes are dropped
// and reads give 0xFF. base_ must stay the granted address until release has given it back.
constexpr unsigned long kRegisters = 3;  // data, status, control

}  // namespace

Status make_direct_port(const PortBackendValues&, std::unique_ptr<PortBackend>* backend) {
  *backend = std::make_unique<WithOwnCalls<DirectPort, SysCalls>>(make_system_calls());
  return Status::OK();
}

DirectPort::~DirectPort() { release(); }

Status DirectPort::select_port(const PrinterPort& port) {
  if (granted_ && port.address == base_) return Status::OK();
  // Must run before base_ changes, as it gives back the registers at the old address.
  release();
  base_ = port.address;
  hex_ = port.hex;
  const int r = sys_.ioperm(base_, kRegisters, true);
  if (r == 0) {
    granted_ = true;
    return Status::OK();
  }
  // A failed call returns the negated errno. problem_ keeps the short reason for describe(); the
  // fix goes only into the message.
  problem_ = "ioperm: " + errno_text(-r);
  std::string fix;
  switch (-r) {
    case EPERM:
      fix = " (run as root or give the program CAP_SYS_RAWIO; under kernel lockdown use --port=ppdev)";
      break;
    case ENOSYS:
      fix = " (this kernel has no ioperm support; use --port=ppdev)";
      break;
    default:
      break;
  }
  return Status::IOError(port_unavailable(port, problem_ + fix));
}

std::string DirectPort::describe() const {
  return granted_ ? std::string("I/O ports ") + hex_ + " (direct)" : port_not_available(problem_);
}

void DirectPort::release() {
  if (!granted_) return;
  sys_.ioperm(base_, kRegisters, false);
  granted_ = false;
}

void DirectPort::write_data(std::uint8_t value) {
  if (granted_) sys_.outb(value, base_);
}

std::uint8_t DirectPort::read_status() {
  if (!granted_) return 0xFF;
  // The status register follows the data register: 0x379 for 0x378.
  return sys_.inb(static_cast<std::uint16_t>(base_ + 1));
}

}  // namespace ddsvfo
