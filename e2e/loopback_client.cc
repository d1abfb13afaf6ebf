#include "e2e/loopback_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace ddsvfo::e2e {

namespace {

using Clock = std::chrono::steady_clock;

int elapsed_ms(Clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A loopback socket address for `port`.
socklen_t loopback(int port, bool v6, sockaddr_storage* storage) {
  *storage = {};
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<std::uint16_t>(port));
    a->sin6_addr = in6addr_loopback;
    return sizeof *a;
  }
  auto* a = reinterpret_cast<sockaddr_in*>(storage);
  a->sin_family = AF_INET;
  a->sin_port = htons(static_cast<std::uint16_t>(port));
  a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sizeof *a;
}

std::vector<char*> argv_of(std::vector<std::string>& text) {
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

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
  connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0;
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

LoopbackClient::~LoopbackClient() {
  if (fd_ >= 0) close(fd_);
}

bool LoopbackClient::send(std::string_view bytes, const Between& between) {
  const auto start = Clock::now();
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    if (elapsed_ms(start) > 5000) return false;
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 2);
    if (between) between();
  }
  return true;
}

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

std::string LoopbackClient::receive(std::size_t bytes, int max_ms, const Between& between) {
  const auto start = Clock::now();
  while (buffer_.size() < bytes && !closed_ && elapsed_ms(start) < max_ms) {
    if (!take(2) && between) between();
  }
  const std::size_t n = std::min(bytes, buffer_.size());
  std::string got = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return got;
}

std::string LoopbackClient::receive_until_closed(int max_ms, const Between& between) {
  const auto start = Clock::now();
  while (!closed_ && elapsed_ms(start) < max_ms) {
    if (!take(2) && between) between();
  }
  std::string got;
  got.swap(buffer_);
  return got;
}

std::string LoopbackClient::exchange(std::string_view line, std::size_t reply_bytes,
                                     const Between& between) {
  if (!send(line, between)) return "";
  return receive(reply_bytes, 5000, between);
}

ChildRun run_child(const std::vector<std::string>& argv_text, int max_ms, const Between& between) {
  ChildRun run;
  std::vector<std::string> text = argv_text;
  std::vector<char*> argv = argv_of(text);
  int out_pipe[2], err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  pollfd pipes[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  const auto start = Clock::now();
  int open_pipes = spawned == 0 ? 2 : 0;
  while (open_pipes > 0 && elapsed_ms(start) < max_ms) {
    if (poll(pipes, 2, 2) == 0) {
      if (between) between();
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = read(pipes[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        close(pipes[i].fd);
        pipes[i].fd = -1;  // poll skips it
        --open_pipes;
      }
    }
  }
  for (const pollfd& p : pipes)
    if (p.fd >= 0) close(p.fd);
  if (spawned != 0) return run;
  if (open_pipes > 0) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (between) between();
    usleep(1000);
  }
  run.status = status_of(status);
  return run;
}

pid_t start_child(const std::vector<std::string>& argv_text) {
  std::vector<std::string> text = argv_text;
  std::vector<char*> argv = argv_of(text);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

void stop_child(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto start = Clock::now();
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (elapsed_ms(start) > 2000) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return;
    }
    usleep(1000);
  }
}

}  // namespace ddsvfo::e2e
