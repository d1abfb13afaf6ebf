#include "port/port_backends.h"

#include "port/port_direct.h"
#include "port/port_ppdev.h"
#include "port/port_sim.h"
#include "port/port_trace.h"

namespace ddsvfo {

const std::vector<PortMethod>& port_methods() {
  static const std::vector<PortMethod> kMethods = {
      {"ppdev", "the kernel's /dev/parportN", make_ppdev_port,
       {{"device", "DEVICE", "use this /dev/parportN for any port number"}}},
      {"direct", "I/O ports, needs root", make_direct_port, {}},
      {"sim", "no hardware", make_sim_port,
       {{"status-file", "FILE", "the status byte (e.g. 0x30) is read from FILE\n"
                        "(bit 5 is pin 12, bit 4 is pin 13)"}}},
  };
  return kMethods;
}

const PortMethod* find_port_method(std::string_view name) {
  for (const PortMethod& method : port_methods()) {
    if (name == method.name) return &method;
  }
  return nullptr;
}

std::string port_backend_value(const PortBackendValues& values, std::string_view name) {
  const auto it = values.find(name);
  return it == values.end() ? "" : it->second;
}

std::unique_ptr<PortBackend> make_port_backend(const PortOptions& options, std::string* error) {
  std::unique_ptr<PortBackend> backend = options.method->make(options.values, error);
  if (!backend || options.trace_file.empty()) return backend;
  return TracePort::open(options.trace_file, std::move(backend), error);
}

}  // namespace ddsvfo
