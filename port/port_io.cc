#include "port/port_io.h"

namespace ddsvfo {

namespace {
PortBackend* g_backend = nullptr;
}

void port_io_attach(PortBackend* backend) { g_backend = backend; }
PortBackend* port_io_backend() { return g_backend; }

void io_out_byte(std::uint16_t address, std::uint8_t value) {
  if (g_backend) g_backend->out_byte(address, value);
}

std::uint8_t io_in_byte(std::uint16_t address) {
  return g_backend ? g_backend->in_byte(address) : 0xFF;
}

void io_flush() {
  if (g_backend) g_backend->flush();
}

}  // namespace ddsvfo
