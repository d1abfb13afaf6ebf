// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/loopback_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "testing/elapsed_ms.h"

namespace ddsvfo::e2e {

namespace {

// A loopback socket address for `port`.
socklen_t loopback(int port, bool v6, sockaddr_storage* storage) {
  *storage = {};
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<std::uint16_t>(port));
    a->sin6_addr = in6addr_loopback;
    // The size of the address family's own structure, not of the larger storage, goes to bind and
    // connect as the address length.
    return sizeof *a;
  }
  auto* a = reinterpret_cast<sockaddr_in*>(storage);
  a->sin_family = AF_INET;
  a->sin_port = htons(static_cast<std::uint16_t>(port));
  a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sizeof *a;
}

}  // namespace

// Binding to port 0 makes the kernel pick a free port, which getsockname reads back. The socket is
// closed before the return, so the number is not reserved for the caller. Any failure gives 0.
int free_loopback_port(bool v6) {
  const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_storage address;
  socklen_t length = loopback(0, v6, &address);
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = v6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
              : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  }
  close(fd);
  return port;
}

LoopbackClient::LoopbackClient(int port, bool v6) {
  fd_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_storage address;
  const socklen_t length = loopback(port, v6, &address);
  // Connecting while the socket still blocks makes the result final here; non-blocking mode is set
  // only afterwards.
  connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
  const int one = 1;
  // Short commands leave at once instead of waiting for earlier data to be acknowledged.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

LoopbackClient::~LoopbackClient() {
  if (fd_ >= 0) close(fd_);
}

bool LoopbackClient::send(std::string_view bytes, const Between& between) {
  const auto start = SteadyClock::now();
  while (!bytes.empty()) {
    // With MSG_NOSIGNAL a peer that has gone gives an error, and so false, instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (elapsed_ms(start) > 5000) return false;
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 2);
    // Runs while the socket takes no more, so a server driven from this same thread can read and
    // make room.
    if (between) between();
  }
  return true;
}

// Waits up to `ms` for the first bytes, then drains the socket into buffer_. Bytes that came just
// before a close still count as got.
bool LoopbackClient::take(int ms) {
  if (closed_) return false;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  bool got = false;
  for (;;) {
    char chunk[65536];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      got = true;
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      closed_ = true;
      return got;
    } else {
      return got;
    }
  }
}

// Bytes beyond those asked for stay buffered: with 10 there, asking for 4 leaves 6 for the next
// call. A timeout or a close gives a shorter string.
std::string LoopbackClient::receive(std::size_t bytes, int max_ms, const Between& between) {
  const auto start = SteadyClock::now();
  while (buffer_.size() < bytes && !closed_ && elapsed_ms(start) < max_ms) {
    if (!take(2) && between) between();
  }
  const std::size_t n = std::min(bytes, buffer_.size());
  std::string got = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return got;
}

std::string LoopbackClient::receive_until_closed(int max_ms, const Between& between) {
  const auto start = SteadyClock::now();
  while (!closed_ && elapsed_ms(start) < max_ms) {
    if (!take(2) && between) between();
  }
  std::string got;
  got.swap(buffer_);
  return got;
}

// Too large a `reply_bytes` waits out the 5 s unless the peer closes; too small a one leaves the
// rest to head the next reply.
std::string LoopbackClient::exchange(std::string_view line, std::size_t reply_bytes,
                                     const Between& between) {
  if (!send(line, between)) return "";
  return receive(reply_bytes, 5000, between);
}

}  // namespace ddsvfo::e2e
