// Hamlib's own client, rigctl -m 2 (NET rigctl), against the server over
// an in-memory rig, with the acceptance commands measured against the real
// rigctld. The server is served from this thread while rigctl runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/memory_rig.h"
#include "net/rigctl_server.h"
#include "net/server_test_support.h"

extern char** environ;

namespace ddsvfo {
namespace {

struct ClientRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status, 128 + signal, -1 when it could not start
  double seconds = 0;
};

// Runs `rigctl -m 2 -r ADDRESS args...` and serves `server` until it ends;
// killed after 30 s.
ClientRun run_rigctl(RigctlServer& server, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text = {"rigctl", "-m", "2", "-r", server.address_text()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  ClientRun run;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawnp(&pid, "rigctl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return run;
  }

  std::vector<pollfd> pipes = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[] = {&run.out, &run.err};
  int open_pipes = 2;
  const auto deadline = start + std::chrono::seconds(30);
  while (open_pipes > 0 && std::chrono::steady_clock::now() < deadline) {
    net_test::step(server, 10, &pipes);
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(pipes[i].fd);
        pipes[i].fd = -1;  // poll skips it
        --open_pipes;
      }
    }
  }
  if (open_pipes > 0) kill(pid, SIGKILL);
  for (const pollfd& p : pipes)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  // Serve its last words (the q at the end) while it exits.
  while (waitpid(pid, &status, WNOHANG) == 0) net_test::step(server, 5);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The last line of `text` that is not empty.
std::string last_line(const std::string& text) {
  std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1) + 1);
}

class RigctlClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.listen("127.0.0.1:0"), ""); }

  ClientRun run(const std::vector<std::string>& args) {
    ClientRun r = run_rigctl(server_, args);
    EXPECT_NE(r.status, -1) << "rigctl did not start; scripts/install-deps installs it";
    EXPECT_NE(r.status, 127) << "rigctl not found; scripts/install-deps installs it";
    // rigctl waits 10 s for any reply it misses and then goes on with the
    // same output, so only the time shows a command left unanswered. The
    // margin is for a loaded machine; this is no speed goal.
    EXPECT_LT(r.seconds, 9.5) << "a reply is missing";
    return r;
  }

  MemoryRig rig_;
  RigctlServer server_{rig_};
};

TEST_F(RigctlClientTest, TheTestLinePrintsExactlyWithAndWithoutTheClientCache) {
  const std::vector<std::string> line = {"F", "7074000", "f", "V", "VFOB", "F", "10136000", "f",
                                         "V", "VFOA", "v", "f", "m", "s", "t"};
  std::vector<std::string> uncached = {"set_cache", "0"};
  uncached.insert(uncached.end(), line.begin(), line.end());
  for (const auto& args : {line, uncached}) {
    SCOPED_TRACE(args.front());
    const ClientRun r = run(args);
    EXPECT_EQ(r.out, "7074000\n10136000\nVFOA\n7074000\nUSB\n2400\n0\nVFOA\n0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(rig_.frequency[0], 7074000);
  EXPECT_EQ(rig_.frequency[1], 10136000);
  EXPECT_EQ(rig_.selected, 0);
}

TEST_F(RigctlClientTest, StateOutlivesTheConnection) {
  EXPECT_EQ(run({"V", "VFOB", "F", "10136000", "V", "VFOA", "F", "14074000"}).out, "");
  const ClientRun r = run({"set_cache", "0", "f", "V", "VFOB", "f", "V", "VFOA"});
  EXPECT_EQ(r.out, "14074000\n10136000\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(RigctlClientTest, ModesAndPassbands) {
  const ClientRun r =
      run({"set_cache", "0", "M", "LSB", "1800", "m", "M", "USB", "-1", "m", "M", "USB", "2400", "m"});
  EXPECT_EQ(r.out, "LSB\n1800\nUSB\n1800\nUSB\n2400\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(RigctlClientTest, PrintsTheThreeErrorMessages) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"T", "1"}, "Feature not available"},
      {{"F", "99000000"}, "Argument out of domain of func"},
      {{"V", "VFOD"}, "Invalid parameter"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    const ClientRun r = run(c.args);
    EXPECT_EQ(last_line(r.out), c.message);
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(rig_.frequency[0], 7074000);
}

TEST_F(RigctlClientTest, PowerStatusAndVfoCheck) {
  const ClientRun r = run({"get_powerstat", "chk_vfo"});
  EXPECT_EQ(r.out, "1\n0\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace ddsvfo
