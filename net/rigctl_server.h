// SPDX-License-Identifier: GPL-3.0-or-later
// A rigctld-compatible TCP server over a RigState. It owns the listening
// socket and its clients and never waits: the event loop asks it which
// descriptors to poll, waits on them together with everything else, and
// hands it back what became ready. Every socket is non-blocking, so no
// client can hold the loop: a client is closed when it sends a line too long
// to be a command, leaves too many reply bytes unread, or connects beyond the
// client limit while no client has been idle long enough to give up its
// place; each wake-up serves only a few lines per client, so that the
// loop can take waiting keys first. A client that keyed PTT and goes, by
// q, a reset or any close, unkeys it.
#ifndef DDSVFO_NET_RIGCTL_SERVER_H_
#define DDSVFO_NET_RIGCTL_SERVER_H_

#include <poll.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "net/rig_state.h"

namespace ddsvfo {

// The address of the bare option, rigctld's port on loopback only.
inline constexpr std::string_view kDefaultRigctlAddress = "127.0.0.1:4532";

struct RigctlLimits {
  // One more is closed at once, unless a client has sent no line for more
  // than idle_before_eviction: then the one idle longest is closed to make
  // room. A line begun and not finished counts as idle from its first byte.
  int max_clients = 8;
  std::chrono::milliseconds idle_before_eviction{10'000};
  std::size_t max_line_bytes = 1024;        // beyond: RPRT -8, then close
  std::size_t max_unsent_bytes = 64 * 1024;  // beyond: close
  int lines_per_client = 16;                // lines served per client per handle()
};

// What one handle() call did, for the loop to act on.
struct RigctlActivity {
  bool changed = false;          // an accepted set changed the state
  bool clients_changed = false;  // a client came or went: the status line is stale
  // One line for each client that came, went or was refused, in order, for
  // a log: "client 127.0.0.1:50112 connected", "client 127.0.0.1:50112
  // gone", "client 127.0.0.1:50113 refused: 8 clients already".
  std::vector<std::string> events;
};

// Where the server reads the time; steady_clock's unless a test fakes it.
using RigctlClock = std::function<std::chrono::steady_clock::time_point()>;

class RigctlServer {
 public:
  // `state` must outlive the server.
  explicit RigctlServer(RigState& state, RigctlLimits limits = {}, RigctlClock clock = {});
  // Closes the listening socket and every client.
  ~RigctlServer();
  RigctlServer(const RigctlServer&) = delete;
  RigctlServer& operator=(const RigctlServer&) = delete;

  // Listens on `address`: "PORT" (on 127.0.0.1), "IPV4:PORT" or
  // "[IPV6]:PORT", numeric addresses only, port 0 for any free port. Fails
  // with one line naming the address and the reason ("cannot listen on
  // 127.0.0.1:4532: Address already in use"): InvalidArgument for an
  // address that is none, IOError for one that cannot be had.
  // REQUIRES: not listening yet.
  Status listen(std::string_view address);

  // Appends the descriptors to poll, with the events wanted: the listening
  // socket for POLLIN, each client for POLLIN while it has room for input
  // and POLLOUT while replies wait to be sent.
  void add_poll_fds(std::vector<pollfd>& fds) const;

  // Takes the poll results (any span holding the entries add_poll_fds made;
  // others are ignored): accepts new clients, reads, serves up to
  // lines_per_client complete lines of each client (the replies of a line
  // in one write), sends and closes. Call it after every wait, ready or not:
  // it also serves lines already read.
  RigctlActivity handle(std::span<const pollfd> ready);

  // True while a client has a complete line that handle() has not served
  // yet: the next wait must not block.
  bool has_buffered_lines() const;

  int client_count() const { return static_cast<int>(clients_.size()); }
  // Where it listens, with the port actually bound: "127.0.0.1:4532",
  // "[::1]:4532"; "" before listen().
  const std::string& address_text() const { return address_text_; }
  int port() const { return port_; }

 private:
  struct Client {
    int fd = -1;
    std::string input;   // bytes read, not yet served
    std::string output;  // reply bytes not yet sent
    bool end_of_input = false;
    // Its last line served, or the first byte of the line under way, or
    // its connect: what its idleness is counted from.
    std::chrono::steady_clock::time_point active;
    std::string peer;  // its address, "127.0.0.1:50112"
  };

  void accept_clients(RigctlActivity& activity);
  // Closes client `index` (unkeying a PTT it keyed) and takes it out.
  // Closes client `index`; `how` ends its line in the events.
  void drop_client(std::size_t index, RigctlActivity& activity, std::string_view how = "gone");
  // Closes the client idle longest if it has been idle too long; false when
  // none has.
  bool evict_an_idle_client(RigctlActivity& activity);
  // Each returns false when the client is to be closed now.
  bool read_input(Client& client);
  bool serve_lines(Client& client, RigctlActivity& activity);
  bool flush(Client& client);
  std::size_t input_room(const Client& client) const;

  RigState& state_;
  RigctlLimits limits_;
  RigctlClock clock_;
  int listen_fd_ = -1;
  int spare_fd_ = -1;  // given up to accept (and refuse) a client when out of descriptors
  std::string address_text_;
  int port_ = 0;
  std::vector<Client> clients_;
  int ptt_owner_ = -1;  // the client that keyed PTT, unkeyed when it goes
};

}  // namespace ddsvfo

#endif  // DDSVFO_NET_RIGCTL_SERVER_H_
