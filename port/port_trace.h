// A wrapper over any port backend that appends every data-register write to
// a trace file, one line per byte sent (after the mask) as two upper-case
// hex digits: "F9\n". The lines are kept in memory and written at flush()
// (the end of every initialisation and frequency load) and when the wrapper
// goes, so tracing costs no system call per write.
#ifndef DDSVFO_PORT_PORT_TRACE_H_
#define DDSVFO_PORT_PORT_TRACE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "port/port_io.h"

namespace ddsvfo {

class TracePort : public PortBackend {
 public:
  // Opens `path` for appending (creating it) over `inner`. Returns null with
  // a one-line reason in `error` when the file cannot be opened.
  static std::unique_ptr<TracePort> open(const std::string& path,
                                         std::unique_ptr<PortBackend> inner, std::string* error);
  ~TracePort() override;
  TracePort(const TracePort&) = delete;
  TracePort& operator=(const TracePort&) = delete;

  std::string select_port(const PrinterPort& port) override { return inner_->select_port(port); }
  void write_data(std::uint8_t value) override;
  std::uint8_t read_status() override { return inner_->read_status(); }
  void set_slowdown(std::uint16_t count) override { inner_->set_slowdown(count); }
  // Writes the pending lines to the file, then flushes the inner backend.
  void flush() override;
  // The inner backend's: the trace changes nothing of how the bytes go out.
  std::string describe() const override { return inner_->describe(); }

 private:
  TracePort(int fd, std::unique_ptr<PortBackend> inner) : fd_(fd), inner_(std::move(inner)) {}
  void write_pending();

  int fd_;
  std::unique_ptr<PortBackend> inner_;
  std::string pending_;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_TRACE_H_
