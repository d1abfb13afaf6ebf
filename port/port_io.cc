#include "port/port_io.h"

#include "port/port_messages.h"

namespace ddsvfo {

namespace {
PortBackend* g_backend = nullptr;
}

void port_io_attach(PortBackend* backend) { g_backend = backend; }

void io_set_slowdown(std::uint16_t count) {
  if (g_backend) g_backend->set_slowdown(count);
}

Status io_select_port(int number) {
  return g_backend ? g_backend->select_port(printer_port(number)) : Status::OK();
}

std::string io_take_port_warning() { return g_backend ? g_backend->take_warning() : ""; }

// Every port write of the link comes through here. Its few instructions
// start a cache line of their own, so that the cost of a write does not
// change with where the linker happens to place them (a straddling copy
// measured a fifth slower through the simulator).
[[gnu::aligned(64)]] void io_write_data(std::uint8_t value) {
  if (g_backend) g_backend->write_data(value);
}

std::uint8_t io_read_status() { return g_backend ? g_backend->read_status() : 0xFF; }

void io_flush() {
  if (g_backend) g_backend->flush();
}

std::string io_describe_port() {
  return g_backend ? g_backend->describe() : port_not_available("no port backend");
}

bool io_port_available() { return g_backend && g_backend->available(); }

std::string io_losses() { return g_backend ? g_backend->losses() : ""; }

}  // namespace ddsvfo
