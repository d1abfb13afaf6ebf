// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>


namespace ddsvfo {

namespace {

constexpr std::size_t kLineBytes = 3;  // "F9\n"
// A long run of writes without a flush (a stuck caller) is written on the
// way; 4096 lines at a time is still few system calls.
constexpr std::size_t kWriteAtBytes = 4096 * kLineBytes;

// At most this much per write: a pipe or FIFO takes such a write whole or
// not at all, so a reader never gets part of a line that is then dropped.
constexpr std::size_t kWriteBytes = PIPE_BUF / kLineBytes * kLineBytes;

constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;

// The open file, created if missing (`*created` then set); -errno on failure.
int open_for_appending(const std::string& path, bool* created) {
  *created = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = ::open(path.c_str(), kOpenFlags);
    if (fd >= 0 || errno != ENOENT) return fd >= 0 ? fd : -errno;
    fd = ::open(path.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      *created = true;
      return fd;
    }
    if (errno != EEXIST) return -errno;  // else made meanwhile: open it as it is
  }
  return -EEXIST;
}

}  // namespace

Status TracePort::open(const std::string& path, std::unique_ptr<PortBackend> inner,
                       std::unique_ptr<TracePort>* trace) {
  bool created = false;
  const int fd = open_for_appending(path, &created);
  if (fd < 0) {
    struct stat info {};
    // A FIFO's open for writing without blocking fails so when no process
    // has it open for reading.
    const bool unread_fifo =
        fd == -ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    const std::string reason = unread_fifo ? "no process reads this FIFO" : errno_text(-fd);
    return Status::IOError("cannot open trace file " + path, reason);
  }
  trace->reset(new TracePort(fd, path, created, std::move(inner)));
  return Status::OK();
}

TracePort::~TracePort() {
  write_pending();
  if (created_ && !wrote_) {
    // Only the file this trace made: the name may reach another by now.
    struct stat opened {}, named {};
    if (::fstat(fd_, &opened) == 0 && ::stat(path_.c_str(), &named) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino && named.st_size == 0) {
      ::unlink(path_.c_str());
    }
  }
  ::close(fd_);
}

void TracePort::write_data(std::uint8_t value) {
  ++lines_;
  inner_->write_data(value);
  if (pending_size_ + kLineBytes > kMaxPendingBytes) write_pending();
  if (pending_size_ + kLineBytes > kMaxPendingBytes) {
    lose(1, "its reader did not keep up");
    return;
  }
  // Two digits and the newline: a load makes 250 of these.
  constexpr char kDigits[] = "0123456789ABCDEF";
  char* line = pending_.get() + pending_size_;
  line[0] = kDigits[value >> 4];
  line[1] = kDigits[value & 0x0F];
  line[2] = '\n';
  pending_size_ += kLineBytes;
  if (pending_size_ >= kWriteAtBytes) write_pending();
}

void TracePort::flush() {
  write_pending();
  inner_->flush();
}

std::string TracePort::losses() {
  const long long held_back =
      static_cast<long long>(std::count(pending_.get(), pending_.get() + pending_size_, '\n'));
  const long long lost = lost_ + held_back;
  if (lost == 0) return inner_->losses();
  const std::string reason = lost_ > 0 ? lost_reason_ : "its reader did not keep up";
  std::string text = "trace " + path_ + ": " + std::to_string(lost) + " of " +
                     std::to_string(lines_) + " lines lost: " + reason;
  const std::string inner = inner_->losses();
  if (!inner.empty()) text += "\n" + inner;
  return text;
}

void TracePort::lose(long long lines, const std::string& reason) {
  if (lost_ == 0) lost_reason_ = reason;
  lost_ += lines;
}

void TracePort::write_pending() {
  std::size_t done = 0;
  while (done < pending_size_) {
    const std::size_t size = std::min(pending_size_ - done, kWriteBytes);
    const ssize_t n = ::write(fd_, pending_.get() + done, size);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      wrote_ = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;  // held back for later
    // A full disk, a reader gone: what is left is lost, never the run.
    const long long lines = static_cast<long long>(
        std::count(pending_.get() + done, pending_.get() + pending_size_, '\n'));
    lose(lines, n == 0        ? "nothing written"
                : errno == EPIPE ? "its reader has gone"
                                 : std::strerror(errno));
    done = pending_size_;
  }
  // What a slow reader left is kept, from the start of the buffer.
  std::memmove(pending_.get(), pending_.get() + done, pending_size_ - done);
  pending_size_ -= done;
}

}  // namespace ddsvfo
