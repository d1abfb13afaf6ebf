// SPDX-License-Identifier: GPL-3.0-or-later
// Network control as the program serves it: the server over the program's
// state, served by the console's one wait.
#include "app/net_control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/console.h"
#include "console/memory_console.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "port/port_io.h"

namespace ddsvfo {
namespace {

// A blocking client on loopback that reads what has come, without waiting.
class Client {
 public:
  explicit Client(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { close(fd_); }
  bool connected() const { return connected_; }
  bool send_all(const std::string& bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Everything received so far.
  const std::string& received() {
    char buffer[4096];
    for (ssize_t n; (n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return received_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string received_;
};

int lines_in(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// One line per client per wake-up, as the manual page and BENCHMARKS.md say:
// a key that comes while clients send batches waits for at most one line
// of each. Two clients each send three reads in one segment; every wait
// then answers one more line of each, never a batch.
TEST(NetworkControlServing, OneLinePerClientPerWakeUp) {
  MemoryConsole console;
  Console front(&console);
  Station station;
  station.settings = default_settings();
  PortIo io;
  DdsLink link(station, io);
  MainLoop loop(front, station, link, io);
  NetControl network;
  ASSERT_TRUE(network.start("127.0.0.1:0", "test").ok());
  network.attach(front, station, loop);
  const std::string status = network.status_text();  // "rigctld on 127.0.0.1:PORT, 0 clients"
  const int port = std::stoi(status.substr(status.rfind(':') + 1));

  Client first(port), second(port);
  ASSERT_TRUE(first.connected());
  ASSERT_TRUE(second.connected());
  for (int i = 0; i < 100 && network.status_text().find(" 2 clients") == std::string::npos; ++i) {
    front.wait(0);
  }
  ASSERT_NE(network.status_text().find(" 2 clients"), std::string::npos);
  ASSERT_TRUE(first.send_all("f\nv\nf\n"));
  ASSERT_TRUE(second.send_all("v\nf\nv\n"));

  for (int wake_up = 1; wake_up <= 3; ++wake_up) {
    SCOPED_TRACE(wake_up);
    front.wait(0);
    EXPECT_EQ(lines_in(first.received()), wake_up);
    EXPECT_EQ(lines_in(second.received()), wake_up);
  }
  EXPECT_EQ(first.received(), "0\nVFOA\n0\n");
  EXPECT_EQ(second.received(), "VFOA\n0\nVFOA\n");
  network.stop();
}

}  // namespace
}  // namespace ddsvfo
