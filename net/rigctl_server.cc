// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rigctl_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "net/rigctl_protocol.h"

namespace ddsvfo {

namespace {

// Clients accepted per handle() call at most, so that a burst of connects
// is spread over several wake-ups.
constexpr int kAcceptsPerCall = 16;
constexpr int kListenBacklog = 16;
// Bytes read and thrown away before a close, so that the kernel sends FIN
// rather than RST and the client still reads the last reply.
constexpr std::size_t kDrainBeforeClose = 64 * 1024;

// The storage fits either address family; `length` is the size of the family's own structure,
// which is what bind expects.
struct ParsedAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  std::string text;  // "127.0.0.1:4532", "[::1]:4532"
};

// A failed listen on `address`: "cannot listen on ADDRESS: REASON".
Status cannot_listen(std::string_view address, const std::string& reason, Status::Code code) {
  const std::string context = "cannot listen on " + shown_value(address);
  return code == Status::Code::kInvalidArgument ? Status::InvalidArgument(context, reason)
                                                : Status::IOError(context, reason);
}

// "PORT", "IPV4:PORT" or "[IPV6]:PORT" into a socket address; fails
// (InvalidArgument) with the reason it is not one.
Status parse_address(std::string_view address, ParsedAddress& parsed) {
  const auto invalid = [address](const char* reason) {
    return cannot_listen(address, reason, Status::Code::kInvalidArgument);
  };
  const char kIpv6Form[] = "an IPv6 address is written [ADDRESS]:PORT";
  const char kPortRange[] = "the port must be a number from 0 to 65535";
  std::string_view host = "127.0.0.1";
  std::string_view port_text = address;
  bool v6 = false;
  if (!address.empty() && address.front() == '[') {
    // "[::1]:4532" has "]:" at 4, so the host is the 3 characters from 1, "::1", and the port
    // starts at 6. "[::1]4532" has no such pair and fails.
    const std::size_t close = address.find("]:");
    if (close == std::string_view::npos) return invalid(kIpv6Form);
    host = address.substr(1, close - 1);
    port_text = address.substr(close + 2);
    v6 = true;
  } else if (const std::size_t colon = address.rfind(':'); colon != std::string_view::npos) {
    host = address.substr(0, colon);
    port_text = address.substr(colon + 1);
    // The split is at the last colon, so a bare "::1:4532" leaves "::1" as the host. A colon still
    // in it means IPv6 without brackets.
    if (host.find(':') != std::string_view::npos) {
      return invalid(kIpv6Form);
    }
  }

  unsigned port = 0;
  // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before the
  // range check.
  if (port_text.empty() || port_text.size() > 5) return invalid(kPortRange);
  for (const char c : port_text) {
    if (c < '0' || c > '9') return invalid(kPortRange);
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  if (port > 65535) return invalid(kPortRange);

  // inet_pton reads up to a NUL, which a string_view into the address does not promise.
  const std::string host_text(host);
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&parsed.storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET6, host_text.c_str(), &a->sin6_addr) != 1) {
      return invalid("not a numeric IPv6 address");
    }
    parsed.length = sizeof(sockaddr_in6);
    parsed.text = "[" + host_text + "]:" + std::to_string(port);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&parsed.storage);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host_text.c_str(), &a->sin_addr) != 1) {
      return invalid("not a numeric IPv4 address");
    }
    parsed.length = sizeof(sockaddr_in);
    parsed.text = host_text + ":" + std::to_string(port);
  }
  return Status::OK();
}

// The text of a bound address, and its port.
std::string address_of(const sockaddr_storage& storage, int& port) {
  // Sized for the longer of the two families, and empty from the start so that a failed inet_ntop
  // still leaves a string to read.
  char host[INET6_ADDRSTRLEN] = "";
  if (storage.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&storage);
    inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
    port = ntohs(a->sin6_port);
    return "[" + std::string(host) + "]:" + std::to_string(port);
  }
  const auto* a = reinterpret_cast<const sockaddr_in*>(&storage);
  inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
  port = ntohs(a->sin_port);
  return std::string(host) + ":" + std::to_string(port);
}

// An interrupted call counts as one that would block: nothing was moved, and the next handle()
// tries again.
bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Ends the sending side first, then drains without waiting, so a silent client cannot hold the
// loop. The drain stops at end of input, an error or nothing to read, and at the latest after 64
// KiB, which is 16 full reads.
void close_client(int fd) {
  shutdown(fd, SHUT_WR);
  char sink[4096];
  for (std::size_t drained = 0; drained < kDrainBeforeClose;) {
    const ssize_t n = recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

RigctlServer::RigctlServer(RigState& state, RigctlLimits limits, RigctlClock clock)
    : state_(state), limits_(limits), clock_(std::move(clock)) {
  // Calling an empty std::function throws, so one is filled in here and the other methods call
  // clock_ unchecked.
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

RigctlServer::~RigctlServer() {
  for (const Client& c : clients_) close(c.fd);
  if (listen_fd_ >= 0) close(listen_fd_);
  if (spare_fd_ >= 0) close(spare_fd_);
}

Status RigctlServer::listen(std::string_view address) {
  ParsedAddress parsed;
  if (Status status = parse_address(address, parsed); !status.ok()) return status;
  const int fd = socket(parsed.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return cannot_listen(parsed.text, errno_text(errno), Status::Code::kIOError);
  const int one = 1;
  // A restart must not wait for the old connections' TIME_WAIT; a port
  // another program listens on still fails to bind.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&parsed.storage), parsed.length) != 0 ||
      ::listen(fd, kListenBacklog) != 0) {
    // Saved first, since close may overwrite errno.
    const int error = errno;
    close(fd);
    return cannot_listen(parsed.text, errno_text(error), Status::Code::kIOError);
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // With port 0 the kernel picks the port, so the bound address is asked for rather than taken
  // from the request.
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    address_text_ = address_of(bound, port_);
  } else {
    address_text_ = parsed.text;
  }
  // Set only once every step that can fail has passed: after a failed listen the server still has
  // no socket to poll and an empty address text.
  listen_fd_ = fd;
  spare_fd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
  return Status::OK();
}

std::size_t RigctlServer::input_room(const Client& client) const {
  // Room for a longest line and its end several times over, so that one
  // read takes a burst of short lines and a line too long is seen as such.
  const std::size_t capacity = 4 * (limits_.max_line_bytes + 1);
  // Zero room also takes POLLIN away. After end of input a socket stays readable, so polling it
  // further would end every wait at once.
  if (client.end_of_input || client.input.size() >= capacity) return 0;
  return capacity - client.input.size();
}

void RigctlServer::add_poll_fds(std::vector<pollfd>& fds) const {
  if (listen_fd_ >= 0) fds.push_back({listen_fd_, POLLIN, 0});
  for (const Client& c : clients_) {
    short events = 0;
    if (input_room(c) > 0) events |= POLLIN;
    if (!c.output.empty()) events |= POLLOUT;
    // Pushed even with no events wanted, because poll reports POLLERR and POLLHUP unasked.
    fds.push_back({c.fd, events, 0});
  }
}

// Lines left over by the lines_per_client limit sit in `input`, no longer in the kernel, so poll
// would not wake the loop for them.
bool RigctlServer::has_buffered_lines() const {
  for (const Client& c : clients_)
    if (c.input.find('\n') != std::string::npos) return true;
  return false;
}

RigctlActivity RigctlServer::handle(std::span<const pollfd> ready) {
  // A descriptor without an entry counts as not ready.
  const auto revents_of = [&](int fd) -> short {
    for (const pollfd& p : ready)
      if (p.fd == fd) return p.revents;
    return 0;
  };
  RigctlActivity activity;
  // Clients first, then the new ones: a descriptor closed here may come
  // back from accept, and its old poll result must not apply to it.
  for (std::size_t i = 0; i < clients_.size();) {
    Client& c = clients_[i];
    const short events = revents_of(c.fd);
    bool keep = true;
    if (events & POLLOUT) keep = flush(c);
    // A hangup or an error goes through the read too: recv tells whether it is the end of input or
    // a reset.
    if (keep && (events & (POLLIN | POLLHUP | POLLERR))) keep = read_input(c);
    // Runs without any poll event, for the lines an earlier call left in the buffer.
    if (keep) keep = serve_lines(c, activity);
    if (keep) {
      ++i;
    } else {
      // `i` stays, since the erase moves the next client into this slot; `c` must not be used
      // after it.
      drop_client(i, activity);
    }
  }
  // Coming after the drops, newcomers can take the places freed in this same call.
  if (listen_fd_ >= 0 && (revents_of(listen_fd_) & POLLIN)) accept_clients(activity);
  return activity;
}

void RigctlServer::drop_client(std::size_t index, RigctlActivity& activity, std::string_view how) {
  const Client& c = clients_[index];
  // A transmitter keyed by a client that is gone goes back to receive.
  if (c.fd == ptt_owner_) {
    // Forgotten even if PTT is already off: the number may be reused by a later client, which
    // would then count as the owner.
    ptt_owner_ = -1;
    if (state_.ptt()) {
      state_.set_ptt(false);
      activity.changed = true;
    }
  }
  close_client(c.fd);
  activity.events.push_back("client " + c.peer + " " + std::string(how));
  clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
  activity.clients_changed = true;
}

bool RigctlServer::evict_an_idle_client(RigctlActivity& activity) {
  if (clients_.empty()) return false;
  std::size_t idlest = 0;
  for (std::size_t i = 1; i < clients_.size(); ++i) {
    // Strictly less, so that of equally idle clients the one that connected first goes.
    if (clients_[i].active < clients_[idlest].active) idlest = i;
  }
  // Idle for exactly the limit is not enough: with the default, 10,000 ms stays and 10,001 ms
  // goes.
  if (clock_() - clients_[idlest].active <= limits_.idle_before_eviction) return false;
  drop_client(idlest, activity, "closed: idle, its place taken by a new client");
  return true;
}

void RigctlServer::accept_clients(RigctlActivity& activity) {
  for (int k = 0; k < kAcceptsPerCall; ++k) {
    sockaddr_storage peer{};
    socklen_t peer_length = sizeof peer;
    const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &peer_length,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a connection aborted while queued says nothing about the next one,
      // so go on; it still uses up one of the 16 rounds.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if ((errno == EMFILE || errno == ENFILE) && spare_fd_ >= 0) {
        // Out of descriptors: refuse the client rather than leave it
        // pending, which would make the socket ready at every wait.
        close(spare_fd_);
        // accept4 takes the length as the buffer size and writes back the size used, so it is set
        // anew before the second call.
        peer_length = sizeof peer;
        const int refused =
            accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &peer_length, SOCK_CLOEXEC);
        if (refused >= 0) {
          close(refused);
          int port = 0;
          activity.events.push_back("client " + address_of(peer, port) +
                                    " refused: out of file descriptors");
        }
        // Taken back for the next refusal. If this fails, spare_fd_ is -1 and the next shortage
        // ends the loop below.
        spare_fd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
        continue;
      }
      return;
    }
    int port = 0;
    std::string address = address_of(peer, port);
    // The eviction is tried only when the table is full, as it closes a client when it succeeds.
    if (static_cast<int>(clients_.size()) >= limits_.max_clients &&
        !evict_an_idle_client(activity)) {
      close(fd);
      activity.events.push_back("client " + address + " refused: " +
                                std::to_string(limits_.max_clients) +
                                (limits_.max_clients == 1 ? " client" : " clients") + " already");
      continue;
    }
    const int one = 1;
    // Replies are small; without this the kernel could hold one back until the client acknowledges
    // the one before.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    activity.events.push_back("client " + address + " connected");
    clients_.push_back(Client{fd, {}, {}, false, clock_(), std::move(address)});
    activity.clients_changed = true;
  }
}

bool RigctlServer::read_input(Client& client) {
  const std::size_t room = input_room(client);
  // A recv of zero bytes returns 0, which would be taken for the end of input below.
  if (room == 0) return true;
  const std::size_t old_size = client.input.size();
  // recv writes straight into the grown string, which is then cut to what came: 2 bytes read add
  // 2, an error adds none.
  client.input.resize(old_size + room);
  const ssize_t n = recv(client.fd, client.input.data() + old_size, room, MSG_DONTWAIT);
  client.input.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
  // Only the first byte into an empty buffer counts; a client trickling bytes into an unfinished
  // line does not renew its time.
  if (old_size == 0 && n > 0) client.active = clock_();  // a new line begins
  // Not a reason to close yet: serve_lines still answers the complete lines already read.
  if (n == 0) client.end_of_input = true;
  if (n < 0 && !would_block(errno)) return false;  // reset: the client is gone
  return true;
}

// Walks `start` over the buffered lines and erases the served ones once at the end. With lines
// left over it keeps the client; otherwise it judges the unfinished rest.
bool RigctlServer::serve_lines(Client& client, RigctlActivity& activity) {
  std::size_t start = 0;
  bool keep = true;
  for (int served = 0; keep && served < limits_.lines_per_client; ++served) {
    const std::size_t end = client.input.find('\n', start);
    if (end == std::string::npos) break;
    // The line end is not counted: 1024 bytes before it pass, 1025 do not.
    if (end - start > limits_.max_line_bytes) {
      client.output += rigctl_status_line(kRigctlProtocolError);
      flush(client);
      return false;
    }
    const bool keyed = state_.ptt();
    const RigctlResult result =
        rigctl_execute(std::string_view(client.input).substr(start, end - start), state_);
    // Only the change from off to on makes an owner, so a client sending "T 1" while PTT is on
    // does not take it over.
    if (!keyed && state_.ptt()) ptt_owner_ = client.fd;
    start = end + 1;
    client.active = clock_();
    activity.changed |= result.changed;
    client.output += result.reply;
    // The flush comes first so that the reply to a closing command is sent; lines after that
    // command are not served.
    keep = flush(client) && !result.close;
  }
  if (!keep) return false;
  client.input.erase(0, start);
  if (client.input.find('\n') == std::string::npos) {
    // Already too long without its line end, so no further byte could make it valid.
    if (client.input.size() > limits_.max_line_bytes) {
      client.output += rigctl_status_line(kRigctlProtocolError);
      flush(client);
      return false;
    }
    // Gone in the middle of a line: the part read is dropped, unserved.
    if (client.end_of_input) return false;
  }
  return true;
}

bool RigctlServer::flush(Client& client) {
  if (client.output.empty()) return true;
  // MSG_NOSIGNAL turns a write to a vanished client into an error here instead of a SIGPIPE, which
  // by default ends the process.
  ssize_t n = send(client.fd, client.output.data(), client.output.size(),
                   MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) {
    if (!would_block(errno)) return false;
    n = 0;
  }
  client.output.erase(0, static_cast<std::size_t>(n));
  // Measured on what the kernel did not take, so a long reply sent at once does not count against
  // the client.
  return client.output.size() <= limits_.max_unsent_bytes;
}

}  // namespace ddsvfo
