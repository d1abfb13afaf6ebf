// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/rigctl_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/memory_rig.h"
#include "net/server_test_support.h"

namespace ddsvfo {
namespace {

using net_test::serve_until;
using net_test::step;
using net_test::TestClient;

class RigctlServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.listen("127.0.0.1:0").message(), ""); }

  // A client the server has accepted.
  std::unique_ptr<TestClient> connect() {
    auto client = std::make_unique<TestClient>(server_);
    EXPECT_TRUE(client->connected());
    const int before = server_.client_count();
    EXPECT_TRUE(serve_until(server_, [&] { return server_.client_count() > before; }));
    return client;
  }

  MemoryRig rig_;
  RigctlServer server_{rig_};
};

TEST_F(RigctlServerTest, ServesTheExtendedFormAndSeveralCommandsPerLine) {
  auto client = connect();
  const struct {
    std::string request;
    std::string reply;
  } kExchanges[] = {
      {"+\\chk_vfo\n", "ChkVFO: 0\n"},
      {"+f +m +v\n",
       "get_freq:\nFrequency: 7074000\nRPRT 0\nget_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"
       "get_vfo:\nVFO: VFOA\nRPRT 0\n"},
      {"+\\set_freq 14074000\n", "set_freq: 14074000\nRPRT 0\n"},
      {"fmv\n", "14074000\nUSB\n2400\nVFOA\n"},
      {"f\r\n", "14074000\n"},
      {"\\foo\n", "RPRT -4\n"},
      // Two lines in one segment, as Gpredict sends PTT.
      {"T 1\nf\n", "RPRT -11\n14074000\n"},
  };
  for (const auto& e : kExchanges) {
    SCOPED_TRACE(e.request);
    EXPECT_EQ(client->ask(server_, e.request, e.reply.size()), e.reply);
  }
  EXPECT_EQ(client->ask(server_, "T 0\nq\nf\n", 100), "RPRT 0\nRPRT 0\n");
  EXPECT_TRUE(client->closed());
  EXPECT_TRUE(serve_until(server_, [&] { return server_.client_count() == 0; }));
}

TEST_F(RigctlServerTest, AReplyArrivesInOneReceive) {
  auto client = connect();
  client->send(server_, "\\dump_state\n");
  std::vector<pollfd> watch = {{client->fd(), POLLIN, 0}};
  ASSERT_TRUE(serve_until(server_, [&] {
    step(server_, 5, &watch);
    return (watch[0].revents & POLLIN) != 0;
  }));
  char buffer[8192];
  const ssize_t n = recv(client->fd(), buffer, sizeof buffer, 0);
  ASSERT_GT(n, 0);
  const std::string reply(buffer, static_cast<std::size_t>(n));
  EXPECT_TRUE(reply.starts_with("1\n2\n0\n"));
  EXPECT_TRUE(reply.ends_with("\ndone\n"));
}

TEST_F(RigctlServerTest, ReportsSetsThatChangeTheStateAndClientsComingAndGoing) {
  auto client = TestClient(server_);
  RigctlActivity seen;
  ASSERT_TRUE(serve_until(server_, [&] {
    seen = step(server_, 5);
    return seen.clients_changed;
  }));
  EXPECT_EQ(server_.client_count(), 1);

  client.send(server_, "f\n");
  ASSERT_TRUE(serve_until(server_, [&] {
    client.drain();
    return !client.received().empty();
  }));
  client.send(server_, "F 10136000\n");
  ASSERT_TRUE(serve_until(server_, [&] { return step(server_, 5).changed; }));
  EXPECT_EQ(rig_.frequency[0], 10136000);

  client.close_now();
  ASSERT_TRUE(serve_until(server_, [&] { return step(server_, 5).clients_changed; }));
  EXPECT_EQ(server_.client_count(), 0);
}

// "127.0.0.1:PORT" of the client's own end, as the server sees it.
std::string local_address(const TestClient& client) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(client.fd(), reinterpret_cast<sockaddr*>(&address), &length);
  return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// Serves until `count` event lines came, and returns them.
std::vector<std::string> events(RigctlServer& server, std::size_t count) {
  std::vector<std::string> seen;
  serve_until(server, [&] {
    const RigctlActivity activity = step(server, 5);
    seen.insert(seen.end(), activity.events.begin(), activity.events.end());
    return seen.size() >= count;
  });
  return seen;
}

TEST(RigctlServerEvents, NameEachClientThatComesGoesOrIsRefused) {
  MemoryRig rig;
  RigctlServer server(rig, RigctlLimits{.max_clients = 1});
  ASSERT_TRUE(server.listen("127.0.0.1:0").ok());
  TestClient first(server);
  const std::string first_address = local_address(first);
  EXPECT_EQ(events(server, 1), std::vector<std::string>{"client " + first_address + " connected"});
  TestClient second(server);
  EXPECT_EQ(events(server, 1),
            std::vector<std::string>{"client " + local_address(second) + " refused: 1 client already"});
  first.close_now();
  EXPECT_EQ(events(server, 1), std::vector<std::string>{"client " + first_address + " gone"});
}

// The client that keyed PTT and goes, by q or by vanishing, unkeys it; one
// that did not key leaves it keyed.
TEST_F(RigctlServerTest, AClientThatKeyedAndGoesUnkeys) {
  for (const bool by_quit : {true, false}) {
    SCOPED_TRACE(by_quit ? "q" : "vanished");
    rig_.keyed = false;
    auto keyer = connect();
    auto other = connect();
    EXPECT_EQ(keyer->ask(server_, "S 1 VFOB\nT 1\n", 14), "RPRT 0\nRPRT 0\n");
    EXPECT_TRUE(rig_.keyed);
    other->close_now();
    ASSERT_TRUE(serve_until(server_, [&] { return server_.client_count() == 1; }));
    EXPECT_TRUE(rig_.keyed);

    const int sets = rig_.sets;
    if (by_quit) {
      EXPECT_EQ(keyer->ask(server_, "q\n", 7), "RPRT 0\n");
    } else {
      keyer->close_now();
    }
    ASSERT_TRUE(serve_until(server_, [&] { return server_.client_count() == 0; }));
    EXPECT_FALSE(rig_.keyed);
    EXPECT_EQ(rig_.sets, sets + 1);
  }
}

TEST_F(RigctlServerTest, ANinthClientIsClosedAtOnce) {
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < 8; ++i) clients.push_back(connect());
  EXPECT_EQ(server_.client_count(), 8);

  TestClient ninth(server_);
  ASSERT_TRUE(ninth.connected());  // the kernel's backlog took it; the server then refuses it
  EXPECT_TRUE(ninth.wait_closed(server_));
  EXPECT_EQ(ninth.received(), "");
  EXPECT_EQ(server_.client_count(), 8);
  for (auto& c : clients) EXPECT_EQ(c->ask(server_, "f\n", 8), "7074000\n");

  clients.pop_back();
  ASSERT_TRUE(serve_until(server_, [&] { return server_.client_count() == 7; }));
  auto again = connect();
  EXPECT_EQ(again->ask(server_, "v\n", 5), "VFOA\n");
}

// Eight idle clients must not lock everyone out: with the table full, a new
// client closes the one that has sent no line for the longest time if that
// is more than 10 s; a line begun and never finished counts as idle. The
// clock is faked; the sockets are real.
TEST(RigctlServerEviction, ANewClientTakesThePlaceOfOneIdleMoreThanTenSeconds) {
  using namespace std::chrono_literals;
  MemoryRig rig;
  std::chrono::steady_clock::time_point now{};
  RigctlServer server(rig, {}, [&] { return now; });
  ASSERT_EQ(server.listen("127.0.0.1:0").message(), "");
  const auto join = [&] {
    auto client = std::make_unique<TestClient>(server);
    const int before = server.client_count();
    EXPECT_TRUE(serve_until(server, [&] { return server.client_count() > before; }));
    return client;
  };
  // All connect at once; then each sends half a line, the last first and
  // the others a second apart, so that idleness counts from the half line.
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int k = 0; k < 8; ++k) clients.push_back(join());
  ASSERT_EQ(server.client_count(), 8);
  for (int k = 7; k >= 0; --k) {
    now = std::chrono::steady_clock::time_point{} + (7 - k) * 1s;
    clients[k]->send(server, "F 70");
    step(server, 5);
  }

  // Ten seconds exactly after the first half line: still no room.
  now = std::chrono::steady_clock::time_point{} + 10s;
  TestClient refused(server);
  EXPECT_TRUE(refused.wait_closed(server));
  EXPECT_EQ(server.client_count(), 8);

  // A millisecond later the client of that half line is idle long enough:
  // it goes, the newcomer is served, the others stay.
  now += 1ms;
  TestClient newcomer(server);
  EXPECT_EQ(newcomer.ask(server, "f\n", 8), "7074000\n");
  EXPECT_TRUE(clients[7]->wait_closed(server));
  EXPECT_EQ(server.client_count(), 8);

  // The next idlest finishes its line: no longer idle. The one after it,
  // idle for 10.5 s, is the one that makes room next.
  now = std::chrono::steady_clock::time_point{} + 12s;
  EXPECT_EQ(clients[6]->ask(server, "00000\n", 7), "RPRT 0\n");
  now += 500ms;
  TestClient another(server);
  EXPECT_EQ(another.ask(server, "v\n", 5), "VFOA\n");
  EXPECT_TRUE(clients[5]->wait_closed(server));
  for (int k : {0, 1, 2, 3, 4, 6}) {
    clients[k]->drain();
    EXPECT_FALSE(clients[k]->closed()) << k;
  }
  EXPECT_EQ(rig.frequency[0], 7000000);
}

TEST_F(RigctlServerTest, ALineBeyond1024BytesAnswersRprt8AndCloses) {
  // 1024 bytes and the line end are still a line.
  auto fits = connect();
  EXPECT_EQ(fits->ask(server_, "f" + std::string(1023, ' ') + "\n", 8), "7074000\n");

  const std::string kTooLong[] = {
      std::string(1025, 'f') + "\n",  // whole, line end included
      std::string(1025, 'f'),         // no line end yet: no need to wait for one
      "F " + std::string(100000, '1'),  // what makes the real rigctld crash
  };
  for (const std::string& line : kTooLong) {
    SCOPED_TRACE(line.size());
    auto client = connect();
    client->send_some(line);
    EXPECT_TRUE(client->wait_closed(server_));
    EXPECT_EQ(client->take(), "RPRT -8\n");
  }
  EXPECT_EQ(rig_.sets, 0);
  EXPECT_EQ(fits->ask(server_, "f\n", 8), "7074000\n");
}

TEST_F(RigctlServerTest, AClientThatLeaves64KibUnreadIsClosed) {
  // It asks for the longest reply again and again and never reads.
  TestClient greedy(server_, 4096);
  ASSERT_TRUE(serve_until(server_, [&] { return server_.client_count() == 1; }));
  auto other = connect();
  std::string requests;
  for (int i = 0; i < 1000; ++i) requests += "\\dump_state\n";
  const bool closed = serve_until(
      server_,
      [&] {
        if (server_.client_count() == 1) return true;
        greedy.send_some(requests);
        return false;
      },
      20000);
  EXPECT_TRUE(closed);
  // Meanwhile and afterwards, the others are served.
  EXPECT_EQ(other->ask(server_, "f\n", 8), "7074000\n");
}

TEST_F(RigctlServerTest, AClientThatVanishesMidLineChangesNothing) {
  {
    auto client = connect();
    client->send_some("F 10136000");
    serve_until(server_, [] { return false; }, 50);  // let the bytes be read
    client->close_now();
    EXPECT_TRUE(serve_until(server_, [&] { return server_.client_count() == 0; }));
  }
  {
    // Reset rather than closed, with unread lines pending.
    auto client = connect();
    client->send_some("V VFOB");
    const linger hard{1, 0};
    setsockopt(client->fd(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    client->close_now();
    EXPECT_TRUE(serve_until(server_, [&] { return server_.client_count() == 0; }));
  }
  EXPECT_EQ(rig_.sets, 0);
  EXPECT_EQ(rig_.frequency[0], 7074000);

  // Lines completed before the client stopped sending are still served.
  auto client = connect();
  client->send_some("F 3500000\nF 1000");
  shutdown(client->fd(), SHUT_WR);
  EXPECT_TRUE(client->wait_closed(server_));
  EXPECT_EQ(client->take(), "RPRT 0\n");
  EXPECT_EQ(rig_.frequency[0], 3500000);
  EXPECT_EQ(rig_.sets, 1);
}

TEST_F(RigctlServerTest, ServesABoundedNumberOfLinesPerClientPerCall) {
  auto client = connect();
  std::string flood;
  for (int i = 0; i < 100; ++i) flood += "f\n";
  ASSERT_EQ(client->send_some(flood), flood.size());

  std::vector<pollfd> fds;
  server_.add_poll_fds(fds);
  ASSERT_GT(poll(fds.data(), fds.size(), 5000), 0);
  server_.handle(fds);
  EXPECT_TRUE(server_.has_buffered_lines());
  std::vector<pollfd> watch = {{client->fd(), POLLIN, 0}};
  std::string first;
  while (first.size() < 16 * 8 && poll(watch.data(), 1, 5000) > 0) {
    client->drain();
    first += client->take();
  }
  EXPECT_EQ(first.size(), 16u * 8u);  // RigctlLimits::lines_per_client replies of "7074000\n"

  EXPECT_TRUE(serve_until(server_, [&] {
    client->drain();
    return client->received().size() == (100 - 16) * 8;
  }));
  EXPECT_FALSE(server_.has_buffered_lines());
}

TEST(RigctlServerListen, NamesTheAddressAndTheReasonWhenItCannotListen) {
  MemoryRig rig;
  RigctlServer first(rig);
  ASSERT_EQ(first.listen("127.0.0.1:0").message(), "");
  const std::string taken = "127.0.0.1:" + std::to_string(first.port());
  EXPECT_EQ(first.address_text(), taken);

  const struct {
    std::string address;
    std::string error;
  } kCases[] = {
      {taken, "cannot listen on " + taken + ": Address already in use"},
      {std::to_string(first.port()), "cannot listen on " + taken + ": Address already in use"},
      {"localhost:4532", "cannot listen on localhost:4532: not a numeric IPv4 address"},
      {"[localhost]:4532", "cannot listen on [localhost]:4532: not a numeric IPv6 address"},
      {"::1:4532", "cannot listen on ::1:4532: an IPv6 address is written [ADDRESS]:PORT"},
      {"[::1]4532", "cannot listen on [::1]4532: an IPv6 address is written [ADDRESS]:PORT"},
      {"127.0.0.1:65536",
       "cannot listen on 127.0.0.1:65536: the port must be a number from 0 to 65535"},
      {"127.0.0.1:", "cannot listen on 127.0.0.1:: the port must be a number from 0 to 65535"},
      {"", "cannot listen on : the port must be a number from 0 to 65535"},
      {"4532x", "cannot listen on 4532x: the port must be a number from 0 to 65535"},
      // 5,000 characters pasted: the message quotes the first 61 and "...".
      {std::string(5000, '7'),
       "cannot listen on " + std::string(61, '7') + "...: the port must be a number from 0 to 65535"},
      {"[" + std::string(4996, ':') + "]:1",
       "cannot listen on [" + std::string(60, ':') + "...: not a numeric IPv6 address"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.address);
    RigctlServer second(rig);
    EXPECT_EQ(second.listen(c.address).message(), c.error);
    EXPECT_EQ(second.address_text(), "");
  }
}

TEST(RigctlServerListen, ListensOnIpv6Loopback) {
  MemoryRig rig;
  RigctlServer server(rig);
  const std::string error = server.listen("[::1]:0").message();
  if (error.find("Cannot assign requested address") != std::string::npos ||
      error.find("Address family not supported") != std::string::npos) {
    GTEST_SKIP() << "no IPv6 loopback here: " << error;
  }
  ASSERT_EQ(error, "");
  EXPECT_EQ(server.address_text(), "[::1]:" + std::to_string(server.port()));
  TestClient client(server);
  ASSERT_TRUE(client.connected());
  EXPECT_EQ(client.ask(server, "+v\n", 25), "get_vfo:\nVFO: VFOA\nRPRT 0\n");
}

}  // namespace
}  // namespace ddsvfo
