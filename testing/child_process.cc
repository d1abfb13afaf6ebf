// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/elapsed_ms.h"

// Spawns programs for tests, either running one to its end with both output streams captured or
// leaving it in the background until it is stopped. Both ways build a mutable argument array,
// redirect the standard descriptors through spawn file actions and pass on the test's own
// environment. Waiting is done in steps of a millisecond or two, which gives the caller's hook its
// turns. A pid from start_child has to go to stop_child to be reaped, while run_child reaps its
// own.
extern char** environ;

namespace ddsvfo {

namespace {

// The pointers lead into the strings of `text`, which must stay alive and unchanged until the
// spawn is done. The closing null marks the end of the arguments.
std::vector<char*> argv_of(std::vector<std::string>& text) {
  std::vector<char*> argv;
  for (std::string& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Follows the shell's convention: exit code 3 gives 3, death by SIGKILL (9) gives 137.
int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

ChildRun run_child(const std::vector<std::string>& argv_text, int max_ms, const Between& between) {
  ChildRun run;
  std::vector<std::string> text = argv_text;
  std::vector<char*> argv = argv_of(text);
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the child; the dup2 copies at 1 and 2 do not
  // inherit the flag.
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
  // As long as the parent held a write end itself, read would never report end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  pollfd pipes[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  const auto start = SteadyClock::now();
  int open_pipes = spawned == 0 ? 2 : 0;
  while (open_pipes > 0 && elapsed_ms(start) < max_ms) {
    if (poll(pipes, 2, 2) == 0) {
      if (between) between();
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      // revents also carries POLLHUP, so a hang-up without data still reaches read, which returns
      // 0 and gets the pipe closed.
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
  // A pipe is still open only if the time ran out. The child has not been reaped yet, so its pid
  // cannot belong to another process.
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
  // Keeps out the -1 of a failed start_child: kill treats 0 and negative pids as groups, and -1 as
  // every process it may signal.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  const auto start = SteadyClock::now();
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

std::vector<std::string> rigctl_command(const std::string& address,
                                        const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"rigctl", "-m", "2", "-r", address};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string last_line(const std::string& text) {
  // For "a\nb\n\n" end is 2, the newline before it is at 1, and the result is "b".
  const std::size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const std::size_t start = text.rfind('\n', end);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return text.substr(from, end - from + 1);
}

}  // namespace ddsvfo
