// SPDX-License-Identifier: GPL-3.0-or-later
// Network control measured from outside: the real binary with --rigctld in
// a pseudo-terminal on the simulated port, against Hamlib's real rigctld
// (rig model 1, the dummy rig) started here on loopback in the same run.
// Round trips of f (a read) with one client and with eight, of F (each a
// change, so a full pass of the main loop: clamp, redraw, tuning word, DDS
// load) with one, and the time from a key to the screen showing it, idle and
// while eight clients flood f. Each figure is measured in five rounds; the
// counters hold the minimum, median and maximum. Last, what a client that
// polls costs the program in processor time.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "e2e/loopback_client.h"
#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A blocking client for the measuring threads: one request line, then its
// reply (`reply_lines` lines), again and again.
class BlockingClient {
 public:
  explicit BlockingClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    timeval limit{5, 0};  // a server that stops answering ends the round
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~BlockingClient() { close(fd_); }
  bool ok() const { return ok_; }

  // Sends `request` and reads until `lines` line ends have come.
  bool round_trip(const std::string& request, int lines) {
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      return false;
    }
    while (lines > 0) {
      char chunk[4096];
      const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      lines -= static_cast<int>(std::count(chunk, chunk + n, '\n'));
    }
    return true;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
};

// The program at its main screen with --rigctld on a free loopback port,
// slow-down 0, on the simulated port.
struct Program {
  Program() {
    VfoSettings s = default_settings();
    s.slowdown = 0;
    s.dds_clock = Extended(50'000'000);
    s.frequency[0] = 7'074'000;
    put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
    port = free_loopback_port();
    TerminalSession::Options options;
    options.directory = dir.path();
    options.args = {"--port=sim", "--rigctld=127.0.0.1:" + std::to_string(port)};
    session = std::make_unique<TerminalSession>(options);
    ready = session->wait_for_text("rigctld on 127.0.0.1:", 8000);
    session->settle(200);
  }
  ~Program() {
    session->send("\x1b");
    session->wait_exit(5000);
  }
  ScratchDirectory dir;
  std::unique_ptr<TerminalSession> session;
  int port = 0;
  bool ready = false;
};

// Hamlib's rigctld with the dummy rig on a free loopback port.
struct RealRigctld {
  RealRigctld() {
    port = free_loopback_port();
    pid = start_child({"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", std::to_string(port)});
    for (int i = 0; i < 500 && pid > 0 && !ready; ++i) {
      BlockingClient probe(port);
      ready = probe.ok() && probe.round_trip("f\n", 1);
      if (!ready) usleep(10'000);
    }
  }
  ~RealRigctld() { stop_child(pid); }
  int port = 0;
  pid_t pid = -1;
  bool ready = false;
};

// `clients` threads, each `requests` round trips of `request` against
// `port`; returns round trips per second, 0 when a client failed. `pump`
// runs in this thread meanwhile (it keeps the program's terminal drained).
double round_trips_per_second(int port, int clients, int requests, const std::string& request,
                              const std::function<void()>& pump,
                              const std::function<std::string(int)>& request_of = nullptr) {
  std::vector<std::unique_ptr<BlockingClient>> connections;
  for (int i = 0; i < clients; ++i) {
    connections.push_back(std::make_unique<BlockingClient>(port));
    if (!connections.back()->ok()) return 0;
  }
  std::atomic<int> failed{0}, done{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      for (int k = 0; k < requests; ++k) {
        if (!connections[i]->round_trip(request_of ? request_of(k) : request, 1)) {
          ++failed;
          break;
        }
      }
      ++done;
    });
  }
  const auto start = Clock::now();
  go = true;
  while (done < clients) pump();
  const double seconds = seconds_since(start);
  for (std::thread& t : threads) t.join();
  return failed > 0 ? 0 : clients * requests / seconds;
}

void put_spread(benchmark::State& state, const std::string& name, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  state.counters[name + "_min"] = v.front();
  state.counters[name + "_med"] = v[v.size() / 2];
  state.counters[name + "_max"] = v.back();
}

// f round trips per second, the program against the real rigctld, rounds
// alternating between them.
void BM_RigctlReads(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int requests = clients == 1 ? 20'000 : 5'000;
  std::vector<double> ours, real;
  for (auto _ : state) {
    Program program;
    RealRigctld rigctld;
    if (!program.ready || !rigctld.ready) {
      state.SkipWithError(rigctld.ready ? "the program did not come up"
                                        : "rigctld did not come up (libhamlib-utils)");
      return;
    }
    const auto pump = [&] { program.session->pump(1); };
    const auto idle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    for (int round = 0; round < kRounds; ++round) {
      ours.push_back(round_trips_per_second(program.port, clients, requests, "f\n", pump));
      real.push_back(round_trips_per_second(rigctld.port, clients, requests, "f\n", idle));
    }
  }
  put_spread(state, "ours", ours);
  put_spread(state, "rigctld", real);
}
BENCHMARK(BM_RigctlReads)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

// F round trips per second, each to another frequency: every one is a full
// pass of the program before its reply.
void BM_RigctlSets(benchmark::State& state) {
  std::vector<double> rates;
  for (auto _ : state) {
    Program program;
    if (!program.ready) {
      state.SkipWithError("the program did not come up");
      return;
    }
    const auto pump = [&] { program.session->pump(1); };
    const auto request_of = [](int k) {
      return "F " + std::to_string(7'074'000 + (k & 1)) + "\n";
    };
    for (int round = 0; round < kRounds; ++round) {
      rates.push_back(round_trips_per_second(program.port, 1, 5'000, "", pump, request_of));
    }
  }
  put_spread(state, "ours", rates);
}
BENCHMARK(BM_RigctlSets)->Iterations(1)->Unit(benchmark::kMillisecond);

// Milliseconds from sending one Right key (1 Hz up) to the emulator showing
// the new frequency, `keys` times.
std::vector<double> key_latencies(TerminalSession& session, int keys) {
  std::vector<double> ms;
  for (int i = 0; i < keys; ++i) {
    const std::string before = session.row_text(2);
    const auto start = Clock::now();
    session.send("\x1bOC");
    while (session.row_text(2) == before && seconds_since(start) < 2) session.pump(1);
    ms.push_back(seconds_since(start) * 1e3);
    session.settle(5, 50);
  }
  return ms;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Key to screen, idle and while eight clients send f as fast as they are
// answered (16 lines per write), in alternating rounds; the counters are the
// rounds' medians.
void BM_KeyToScreenUnderFlood(benchmark::State& state) {
  constexpr int kKeys = 40;
  std::vector<double> idle, flooded;
  for (auto _ : state) {
    Program program;
    if (!program.ready) {
      state.SkipWithError("the program did not come up");
      return;
    }
    for (int round = 0; round < kRounds; ++round) {
      idle.push_back(median(key_latencies(*program.session, kKeys)));

      std::atomic<bool> stop{false};
      std::atomic<long> replies{0};
      std::vector<std::thread> flooders;
      std::string batch;
      for (int k = 0; k < 16; ++k) batch += "f\n";
      for (int i = 0; i < 8; ++i) {
        flooders.emplace_back([&] {
          BlockingClient client(program.port);
          while (!stop && client.round_trip(batch, 16)) replies += 16;
        });
      }
      const auto start = Clock::now();
      while (replies < 10'000 && seconds_since(start) < 10) program.session->pump(1);
      flooded.push_back(median(key_latencies(*program.session, kKeys)));
      stop = true;
      for (std::thread& t : flooders) t.join();
      state.counters["flood_replies"] = static_cast<double>(replies.load());
    }
  }
  put_spread(state, "idle_ms", idle);
  put_spread(state, "flood_ms", flooded);
}
BENCHMARK(BM_KeyToScreenUnderFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

// Nanoseconds the process has run on a processor.
long long cpu_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = 0;
  in >> ns;
  return ns;
}

// The program's share of a core while one client polls as fldigi does (f
// and m every 100 ms) for 3 s: what the clients' usual traffic costs.
void BM_CpuWithAPollingClient(benchmark::State& state) {
  double share = 0;
  for (auto _ : state) {
    Program program;
    if (!program.ready) {
      state.SkipWithError("the program did not come up");
      return;
    }
    BlockingClient client(program.port);
    const long long before = cpu_ns(program.session->pid());
    const auto start = Clock::now();
    for (int i = 0; i < 30; ++i) {
      if (!client.round_trip("f\n", 1) || !client.round_trip("m\n", 2)) {
        state.SkipWithError("no reply");
        return;
      }
      program.session->pump(0);
      std::this_thread::sleep_until(start + std::chrono::milliseconds(100 * (i + 1)));
    }
    share = static_cast<double>(cpu_ns(program.session->pid()) - before) / 1e9 /
            seconds_since(start);
  }
  state.counters["cpu_share_of_core"] = share;
}
BENCHMARK(BM_CpuWithAPollingClient)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ddsvfo::e2e
