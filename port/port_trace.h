// SPDX-License-Identifier: GPL-3.0-or-later
// A wrapper over any port backend that appends every data-register write to
// a trace file, one line per byte sent (after the mask) as two upper-case
// hex digits: "F9\n". The lines are kept in memory and written at flush()
// (the end of every initialisation and frequency load), so tracing costs no
// system call per write.
//
// The trace never makes the program wait: the file is opened and written
// without blocking. Lines that a slow reader (a FIFO, a terminal) cannot
// take at once are held back, up to kMaxPendingBytes, and written at a later
// flush; further lines are dropped. Dropped lines, and lines a write error
// lost (a full disk, a reader gone), are counted, and losses() says so.
#ifndef DDSVFO_PORT_PORT_TRACE_H_
#define DDSVFO_PORT_PORT_TRACE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "port/port_io.h"

namespace ddsvfo {

class TracePort : public PortBackend {
 public:
  // What is held back for a slow reader: about 20,000 lines, some eighty
  // frequency loads.
  static constexpr std::size_t kMaxPendingBytes = 64 * 1024;

  // Opens `path` for appending (creating it) over `inner` into `*trace`.
  // Fails with a one-line reason, `*trace` left alone, when the file cannot
  // be opened, and for a FIFO that no process reads.
  static Status open(const std::string& path, std::unique_ptr<PortBackend> inner,
                     std::unique_ptr<TracePort>* trace);
  // Writes what it can of the pending lines. A file that this trace created
  // and never wrote to is removed again: a run that ends before its first
  // port access leaves no trace file.
  ~TracePort() override;
  TracePort(const TracePort&) = delete;
  TracePort& operator=(const TracePort&) = delete;

  Status select_port(const PrinterPort& port) override { return inner_->select_port(port); }
  std::string take_warning() override { return inner_->take_warning(); }
  void write_data(std::uint8_t value) override;
  std::uint8_t read_status() override { return inner_->read_status(); }
  void set_slowdown(std::uint16_t count) override { inner_->set_slowdown(count); }
  // Writes what it can of the pending lines, then flushes the inner backend.
  void flush() override;
  // The inner backend's: the trace changes nothing of how the bytes go out.
  std::string describe() const override { return inner_->describe(); }
  bool available() const override { return inner_->available(); }
  int status_change_descriptor() override { return inner_->status_change_descriptor(); }
  void take_status_change() override { inner_->take_status_change(); }
  // "" while every line has reached the file; else one line, e.g.
  //   "trace t.fifo: 812 of 40250 lines lost: its reader did not keep up"
  // Lines still held back count as lost.
  std::string losses() override;

 private:
  TracePort(int fd, std::string path, bool created, std::unique_ptr<PortBackend> inner)
      : fd_(fd), path_(std::move(path)), created_(created), inner_(std::move(inner)) {}
  // Writes pending lines until the file takes no more without a wait.
  void write_pending();
  void lose(long long lines, const std::string& reason);

  int fd_;
  std::string path_;
  bool created_;  // by this trace, and so removed again if never written to
  std::unique_ptr<PortBackend> inner_;
  // The lines not yet written: the first pending_size_ bytes of a buffer of
  // kMaxPendingBytes, so that a write appends three bytes and no more.
  std::unique_ptr<char[]> pending_{new char[kMaxPendingBytes]};
  std::size_t pending_size_ = 0;
  bool wrote_ = false;
  long long lines_ = 0;  // every line traced
  long long lost_ = 0;
  std::string lost_reason_;  // why the first lost line was lost
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_TRACE_H_
