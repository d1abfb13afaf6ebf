// SPDX-License-Identifier: GPL-3.0-or-later
// The event loop's side of a RigctlServer, run in the test's own thread,
// and a raw loopback client to talk to it. Every wait is bounded.
#ifndef DDSVFO_NET_SERVER_TEST_SUPPORT_H_
#define DDSVFO_NET_SERVER_TEST_SUPPORT_H_

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "net/rigctl_server.h"

namespace ddsvfo::net_test {

// Waits on the server's descriptors (and `extra`, whose results come back in
// place) for at most `timeout_ms`, then lets the server handle them.
inline RigctlActivity step(RigctlServer& server, int timeout_ms,
                           std::vector<pollfd>* extra = nullptr) {
  std::vector<pollfd> fds;
  if (extra != nullptr) fds = *extra;
  const std::size_t own = fds.size();
  server.add_poll_fds(fds);
  poll(fds.data(), fds.size(), server.has_buffered_lines() ? 0 : timeout_ms);
  if (extra != nullptr) {
    for (std::size_t i = 0; i < own; ++i) (*extra)[i].revents = fds[i].revents;
  }
  return server.handle(std::span<const pollfd>(fds).subspan(own));
}

// Steps the server until `done()` holds or `max_ms` have passed.
inline bool serve_until(RigctlServer& server, const std::function<bool()>& done,
                        int max_ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step(server, 5);
  }
  return true;
}

// A client socket on loopback, non-blocking once connected.
class TestClient {
 public:
  // `receive_buffer` > 0 shrinks the socket's receive buffer before connect.
  explicit TestClient(const RigctlServer& server, int receive_buffer = 0) {
    const bool v6 = server.address_text().starts_with("[");
    fd_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) {
      setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&address);
      a->sin6_family = AF_INET6;
      a->sin6_port = htons(static_cast<std::uint16_t>(server.port()));
      a->sin6_addr = in6addr_loopback;
      length = sizeof *a;
    } else {
      auto* a = reinterpret_cast<sockaddr_in*>(&address);
      a->sin_family = AF_INET;
      a->sin_port = htons(static_cast<std::uint16_t>(server.port()));
      a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      length = sizeof *a;
    }
    // The kernel completes a loopback connect from the listen backlog,
    // before the server accepts.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~TestClient() { close_now(); }
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }

  // Queues what the socket takes now; returns the number of bytes taken.
  std::size_t send_some(std::string_view bytes) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }
  // Sends everything, serving `server` while the socket is full.
  void send(RigctlServer& server, std::string_view bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!bytes.empty() && std::chrono::steady_clock::now() < deadline) {
      bytes.remove_prefix(send_some(bytes));
      if (!bytes.empty()) step(server, 1);
    }
  }

  // Takes whatever has arrived; notes the end of the stream (or a reset).
  void drain() {
    char buffer[65536];
    while (!closed_) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n > 0) {
        received_.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        closed_ = true;
      } else {
        break;
      }
    }
  }

  // Everything received so far, then forgets it.
  std::string take() {
    std::string all;
    all.swap(received_);
    return all;
  }
  const std::string& received() const { return received_; }
  bool closed() const { return closed_; }

  // Sends `request`, serves until `reply_bytes` bytes (or the end) came back,
  // and returns what came.
  std::string ask(RigctlServer& server, std::string_view request, std::size_t reply_bytes) {
    send(server, request);
    serve_until(server, [&] {
      drain();
      return received_.size() >= reply_bytes || closed_;
    });
    return take();
  }

  // Serves until the server has closed this connection.
  bool wait_closed(RigctlServer& server) {
    return serve_until(server, [&] {
      drain();
      return closed_;
    });
  }

  void close_now() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

}  // namespace ddsvfo::net_test

#endif  // DDSVFO_NET_SERVER_TEST_SUPPORT_H_
