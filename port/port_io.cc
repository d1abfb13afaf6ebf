// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_io.h"

#include "port/port_messages.h"

namespace ddsvfo {

void PortIo::set_slowdown(std::uint16_t count) {
  if (backend_) backend_->set_slowdown(count);
}

Status PortIo::select_port(int number) {
  // The table lookup runs only with a backend attached. Without one any number returns OK, yet
  // port_available() stays false.
  return backend_ ? backend_->select_port(printer_port(number)) : Status::OK();
}

std::string PortIo::take_port_warning() { return backend_ ? backend_->take_warning() : ""; }

// 0xFF is also what a backend returns for an unreachable port, so the byte alone proves nothing;
// port_available() tells.
std::uint8_t PortIo::read_status() { return backend_ ? backend_->read_status() : 0xFF; }

void PortIo::flush() {
  if (backend_) backend_->flush();
}

std::string PortIo::describe() const {
  return backend_ ? backend_->describe() : port_not_available("no port backend");
}

bool PortIo::port_available() const { return backend_ && backend_->available(); }

int PortIo::status_change_descriptor() const {
  // Callable from a const method although the backend's function is not const: constness covers
  // the pointer, not the backend.
  return backend_ ? backend_->status_change_descriptor() : -1;
}

void PortIo::take_status_change() {
  if (backend_) backend_->take_status_change();
}

std::string PortIo::losses() { return backend_ ? backend_->losses() : ""; }

}  // namespace ddsvfo
