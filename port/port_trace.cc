#include "port/port_trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/hex.h"

namespace ddsvfo {

namespace {

// A long run of writes without a flush (a stuck caller) must not grow
// without bound; 4096 lines at a time is still few system calls.
constexpr std::size_t kMaxPending = 4096 * 3;

}  // namespace

std::unique_ptr<TracePort> TracePort::open(const std::string& path,
                                           std::unique_ptr<PortBackend> inner,
                                           std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = "cannot open trace file " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<TracePort>(new TracePort(fd, std::move(inner)));
}

TracePort::~TracePort() {
  write_pending();
  ::close(fd_);
}

void TracePort::write_data(std::uint8_t value) {
  pending_ += format_hex(value, 2);
  pending_ += '\n';
  inner_->write_data(value);
  if (pending_.size() >= kMaxPending) write_pending();
}

void TracePort::flush() {
  write_pending();
  inner_->flush();
}

void TracePort::write_pending() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a full disk loses trace lines, never the run
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

}  // namespace ddsvfo
