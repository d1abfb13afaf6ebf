#include "port/port_backends.h"

#include "port/port_direct.h"
#include "port/port_ppdev.h"
#include "port/port_sim.h"
#include "port/port_trace.h"
#include "port/sys_calls.h"

namespace ddsvfo {

std::unique_ptr<PortBackend> make_port_backend(const PortOptions& options, std::string* error) {
  std::unique_ptr<PortBackend> backend;
  switch (options.method) {
    case PortMethod::kPpdev:
      backend = std::make_unique<PpdevPort>(system_calls(), "/proc", options.device);
      break;
    case PortMethod::kDirect:
      backend = std::make_unique<DirectPort>(system_calls());
      break;
    case PortMethod::kSim:
      backend = std::make_unique<SimPort>(options.status_file);
      break;
  }
  if (options.trace_file.empty()) return backend;
  return TracePort::open(options.trace_file, std::move(backend), error);
}

}  // namespace ddsvfo
