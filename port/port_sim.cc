// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_sim.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace ddsvfo {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value is worked out as for hex and then held against the radix: 'a' is 10, which passes for
// radix 16 and gives -1 for radix 10.
int digit_value(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < radix ? v : -1;
}

}  // namespace

std::uint8_t parse_status_text(std::string_view text) {
  if (text.size() > kMaxStatusText) return 0xFF;
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  int radix = 10;
  // More than two characters are needed, so a bare "0x" stays decimal and fails at its x.
  if (end - begin > 2 && text[begin] == '0' && (text[begin + 1] == 'x' || text[begin + 1] == 'X')) {
    radix = 16;
    begin += 2;
  }
  if (begin == end) return 0xFF;
  int value = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const int d = digit_value(text[i], radix);
    if (d < 0) return 0xFF;
    value = value * radix + d;
    // Checked after each digit, so `value` cannot pass 255 * 16 + 15 and a long run of digits
    // cannot overflow. "256" stops here, at 25 * 10 + 6.
    if (value > 0xFF) return 0xFF;
  }
  return static_cast<std::uint8_t>(value);
}

Status make_sim_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend) {
  *backend = std::make_unique<SimPort>(port_backend_value(values, "status-file"));
  return Status::OK();
}

SimPort::SimPort(std::string status_file, int look_up_ms)
    : status_file_(std::move(status_file)), look_up_interval_(look_up_ms) {
  // Non-blocking, because take_status_change() reads until nothing is left and would otherwise
  // wait there. Without a file name the descriptor stays open with no watch on it.
  inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_fd_ < 0 || status_file_.empty()) return;
  // The folder, not the file: a rename over it or a new file of the name
  // is an event of the folder's.
  const std::size_t slash = status_file_.rfind('/');
  // "status" gives ".", "/status" gives "/" and "/tmp/status" gives "/tmp".
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : status_file_.substr(0, slash);
  constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM |
                                    IN_CREATE | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF |
                                    IN_MOVE_SELF;
  if (inotify_add_watch(inotify_fd_, folder.c_str(), kEvents) < 0) {
    ::close(inotify_fd_);
    inotify_fd_ = -1;
  }
}

SimPort::~SimPort() {
  close_file();
  if (inotify_fd_ >= 0) ::close(inotify_fd_);
}

void SimPort::take_status_change() {
  if (inotify_fd_ < 0) return;
  // The events are only drained, not examined; left unread, they would keep the descriptor ready.
  alignas(inotify_event) char events[4096];
  while (::read(inotify_fd_, events, sizeof events) > 0) {
  }
  next_look_up_ = Clock::time_point{};  // the file may be another one now
}

void SimPort::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void SimPort::look_up() {
  struct stat info {};
  if (::stat(status_file_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    close_file();
    return;
  }
  // An inode number is not reused while its file is held open, so the same device and inode mean
  // the same file.
  if (fd_ >= 0 && info.st_dev == device_ && info.st_ino == inode_) return;
  close_file();
  // Without blocking: the name may have come to reach a FIFO since the stat.
  const int fd = ::open(status_file_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  // The file opened may not be the one stat saw, so its type is checked again, and the numbers
  // kept below are those of the descriptor.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return;
  }
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
}

std::uint8_t SimPort::read_status() {
  if (!selected_ || status_file_.empty()) return 0xFF;
  const Clock::time_point now = Clock::now();
  if (now >= next_look_up_) {
    look_up();
    next_look_up_ = now + look_up_interval_;
  }
  if (fd_ < 0) return 0xFF;
  // One byte more than any status text, so that a longer file reads high.
  char text[kMaxStatusText + 1];
  // Reading at offset 0 moves no file position, so each call sees the start of the file. With 33
  // bytes or more the buffer fills and the parser rejects the length; an empty file gives n = 0
  // and reads high too.
  const ssize_t n = ::pread(fd_, text, sizeof text, 0);
  if (n < 0) return 0xFF;  // EIO (/proc/self/mem), EISDIR, anything
  return parse_status_text(std::string_view(text, static_cast<std::size_t>(n)));
}

}  // namespace ddsvfo
