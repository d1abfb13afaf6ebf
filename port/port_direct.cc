#include "port/port_direct.h"

#include <cerrno>

#include "port/port_messages.h"

namespace ddsvfo {

namespace {

constexpr unsigned long kRegisters = 3;  // data, status, control

}  // namespace

DirectPort::~DirectPort() { release(); }

std::string DirectPort::select_port(std::uint16_t base) {
  if (granted_ && base == base_) return "";
  release();
  base_ = base;
  if (base == 0) return port_unavailable(base, "no address");
  const int r = sys_.ioperm(base, kRegisters, true);
  if (r == 0) {
    granted_ = true;
    return "";
  }
  std::string reason = "ioperm: " + errno_text(-r);
  switch (-r) {
    case EPERM:
      reason += " (run as root or give the program CAP_SYS_RAWIO; under kernel lockdown use --port=ppdev)";
      break;
    case ENOSYS:
      reason += " (this kernel has no ioperm support; use --port=ppdev)";
      break;
    default:
      break;
  }
  return port_unavailable(base, reason);
}

void DirectPort::release() {
  if (!granted_) return;
  sys_.ioperm(base_, kRegisters, false);
  granted_ = false;
}

void DirectPort::out_byte(std::uint16_t address, std::uint8_t value) {
  if (granted_ && address == base_) sys_.outb(value, address);
}

std::uint8_t DirectPort::in_byte(std::uint16_t address) {
  if (!granted_ || address != static_cast<std::uint16_t>(base_ + 1)) return 0xFF;
  return sys_.inb(address);
}

}  // namespace ddsvfo
