// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary run as a service runs it: --headless, in a session of its
// own with no terminal, standard input from /dev/null, standard output and
// error to pipes, a datagram socket of the test named by NOTIFY_SOCKET as
// systemd names its own. Hamlib's real rigctl tunes it; the simulated
// port's trace, decoded by the chip model, shows what the DDS got.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/settings.h"
#include "dds/chip_model.h"
#include "dds/trace_reader.h"
#include "e2e/output_words.h"
#include "service/service_notifier.h"
#include "testing/child_process.h"
#include "testing/elapsed_ms.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

extern char** environ;

// A program built for another machine runs through an emulator; the build
// names its command words (DDSVFO_EMULATOR "qemu-aarch64", ...) when it has one.
#ifndef DDSVFO_EMULATOR
#define DDSVFO_EMULATOR
#endif

namespace ddsvfo::e2e {
namespace {

// Tuning words at a 50 MHz clock, f * 2^32 / 50e6 rounded to nearest (by
// hand: 7074000 * 2^32 / 5e7 = 607651973.038).
constexpr std::uint32_t kWord3573000 = 306'918'363;
constexpr std::uint32_t kWord135700 = 11'656'541;  // VFO B's default
constexpr std::uint32_t kWord14074000 = 1'208'947'394;

// A 50 MHz clock and no slow-down; VFO A at 3,573,000 Hz.
VfoSettings station_settings() {
  VfoSettings s = default_settings();
  s.dds_clock = Extended(50'000'000);
  s.slowdown = 0;
  s.frequency[0] = 3'573'000;
  return s;
}

// The service manager's end of NOTIFY_SOCKET: a datagram socket in `dir`.
class NotifySocket {
 public:
  explicit NotifySocket(const ScratchDirectory& dir) : path_(dir.file("notify")) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    bound_ = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~NotifySocket() { close(fd_); }
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  bool bound() const { return bound_; }
  const std::string& path() const { return path_; }

  // The next datagram, "" when none comes within `max_ms`.
  std::string next(int max_ms) {
    pollfd watch{fd_, POLLIN, 0};
    if (poll(&watch, 1, max_ms) != 1) return "";
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }

  // Datagrams until one holds `text`; that one, or "" after `max_ms`.
  std::string until(const std::string& text, int max_ms) {
    const auto start = SteadyClock::now();
    while (elapsed_ms(start) < max_ms) {
      std::string got = next(max_ms - static_cast<int>(elapsed_ms(start)));
      if (got.find(text) != std::string::npos) return got;
    }
    return "";
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool bound_ = false;
};

// The program in a session of its own (no controlling terminal), started
// in `dir` with `args`, stdin from /dev/null, stdout and stderr to pipes,
// and NOTIFY_SOCKET set to `notify` when it is not empty.
class HeadlessProgram {
 public:
  HeadlessProgram(const ScratchDirectory& dir, std::vector<std::string> args,
                  const std::string& notify = "") {
    std::vector<std::string> words = {DDSVFO_EMULATOR DDSVFO_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "NOTIFY_SOCKET=", 14) != 0) env_text.emplace_back(*e);
    }
    if (!notify.empty()) env_text.push_back("NOTIFY_SOCKET=" + notify);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    if (posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~HeadlessProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  HeadlessProgram(const HeadlessProgram&) = delete;
  HeadlessProgram& operator=(const HeadlessProgram&) = delete;

  bool started() const { return pid_ > 0; }

  // Reads what has come on stdout and stderr, waiting up to `max_ms` for
  // something.
  void pump(int max_ms) {
    pollfd watches[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* sinks[2] = {&out_text_, &err_text_};
    if (poll(watches, 2, max_ms) <= 0) return;
    for (int i = 0; i < 2; ++i) {
      if (watches[i].fd < 0 || watches[i].revents == 0) continue;
      char chunk[4096];
      const ssize_t n = read(watches[i].fd, chunk, sizeof chunk);
      if (n > 0) sinks[i]->append(chunk, static_cast<std::size_t>(n));
      if (n == 0) {
        close(watches[i].fd);
        (i == 0 ? out_ : err_) = -1;
      }
    }
  }

  // Reads stderr until a whole line matches `pattern`; the line and its
  // groups, or nothing after `max_ms`.
  std::vector<std::string> wait_for_line(const std::string& pattern, int max_ms = 8000) {
    const std::regex line("(?:^|\n)(" + pattern + ")\n");
    const auto start = SteadyClock::now();
    for (;;) {
      std::smatch match;
      if (std::regex_search(err_text_, match, line)) {
        return std::vector<std::string>(match.begin() + 1, match.end());
      }
      if (elapsed_ms(start) > max_ms || (out_ < 0 && err_ < 0)) return {};
      pump(10);
    }
  }

  // Sends `signal_number`, reads to the end and returns the exit status as
  // a shell sees it (128 + the signal for a death by it); -1 after 10 s.
  int stop(int signal_number) {
    kill(pid_, signal_number);
    return wait_exit();
  }
  int wait_exit() {
    const auto start = SteadyClock::now();
    int status = 0;
    while (elapsed_ms(start) < 10000) {
      pump(10);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        while (out_ >= 0 || err_ >= 0) pump(100);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }

  const std::string& err() const { return err_text_; }
  const std::string& out() const { return out_text_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::string out_text_;
  std::string err_text_;
};

// Every byte of `text` is printable ASCII or a line feed: no colour or
// cursor code, no bell.
bool plain_lines(const std::string& text) {
  for (const char c : text) {
    if (c != '\n' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

ChildRun rigctl(const std::string& address, const std::vector<std::string>& args,
                HeadlessProgram& program) {
  ChildRun run = run_child(rigctl_command(address, args), 30000, [&] { program.pump(0); });
  EXPECT_NE(run.status, 127) << "rigctl not found; scripts/install-deps installs it";
  return run;
}

// Start, a client, a retune and the stop as a service manager sees them.
TEST(Headless, ServesRigctlWithoutATerminalAndSavesAtSigterm) {
  ScratchDirectory dir;
  NotifySocket manager(dir);
  ASSERT_TRUE(manager.bound());
  const std::string settings = dir.file("station.vfo");
  const Bytes saved_before = bytes_of(station_settings());
  put_file(settings, saved_before);
  HeadlessProgram program(dir,
                          {"--headless", "--port=sim", "--rigctld=127.0.0.1:0",
                           "--trace=" + dir.file("trace.txt"), "--settings=" + settings},
                          manager.path());
  ASSERT_TRUE(program.started());

  const std::vector<std::string> listening = program.wait_for_line("rigctld on (127\\.0\\.0\\.1:[0-9]+)");
  ASSERT_FALSE(listening.empty()) << program.err();
  const std::string address = listening[1];
  // A build without libsystemd tells nobody.
  const std::string ready = manager.until("READY=1", service_notifications_built() ? 8000 : 200);
  if (service_notifications_built()) {
    EXPECT_NE(ready.find("STATUS=VFO A = 3573.000 kHz, rigctld on " + address + ", 0 clients"),
              std::string::npos)
        << ready;
  } else {
    EXPECT_EQ(ready, "");
  }
  // Ready means listening: a client gets its answer at once.
  const ChildRun read = rigctl(address, {"f"}, program);
  EXPECT_EQ(read.out, "3573000\n");
  EXPECT_EQ(read.status, 0);

  const ChildRun tune = rigctl(address, {"V", "VFOB", "V", "VFOA", "F", "14074000", "f"}, program);
  EXPECT_EQ(tune.out, "14074000\n");
  EXPECT_EQ(tune.status, 0);
  EXPECT_FALSE(program.wait_for_line("VFO B = 135\\.700 kHz\nVFO A = 3573\\.000 kHz\nVFO A = 14074\\.000 kHz").empty())
      << program.err();
  const std::vector<std::string> client =
      program.wait_for_line("client (127\\.0\\.0\\.1:[0-9]+) connected");
  ASSERT_FALSE(client.empty()) << program.err();
  EXPECT_FALSE(program.wait_for_line("client " + client[1] + " gone").empty()) << program.err();
  if (service_notifications_built()) {
    EXPECT_NE(manager.until("STATUS=VFO A = 14074.000 kHz", 8000), "");
  }

  EXPECT_EQ(program.stop(SIGTERM), 128 + SIGTERM);
  EXPECT_NE(program.err().find("\nAll settings are now saved in file " + settings + ".\n"),
            std::string::npos)
      << program.err();
  EXPECT_TRUE(plain_lines(program.err())) << program.err();
  EXPECT_EQ(program.out(), "");
  if (service_notifications_built()) {
    EXPECT_NE(manager.until("STOPPING=1", 2000), "");
  }

  // The record as before but VFO A's frequency, 14074000 = 0x00D6C090 little-endian.
  Bytes expected = saved_before;
  expected[0] = 0x90;
  expected[1] = 0xC0;
  expected[2] = 0xD6;
  expected[3] = 0x00;
  EXPECT_EQ(file_bytes(settings), expected);
  // The first pass, then one load per set; the reads loaded nothing.
  EXPECT_EQ(output_words(read_text_file(dir.file("trace.txt"))),
            (std::vector<std::uint32_t>{kWord3573000, kWord135700, kWord3573000, kWord14074000}));
}

// A settings file where none can be made: the start says so with the path
// and the reason and runs on; the stop cannot save either, says so again
// and ends with status 1. SIGHUP saves as SIGTERM does.
TEST(Headless, ASaveThatFailsEndsWithStatus1) {
  ScratchDirectory dir;
  const std::string settings = dir.file("no-such-directory/SETTINGS.VFO");
  HeadlessProgram program(dir, {"--headless", "--port=sim", "--rigctld=127.0.0.1:0",
                                "--settings=" + settings});
  ASSERT_TRUE(program.started());
  const std::string path = std::regex_replace(settings, std::regex("[.]"), "\\.");
  const std::string failed =
      "Error! Unable to create file " + path + "! " + path + ": No such file or directory";
  EXPECT_FALSE(program.wait_for_line(failed).empty()) << program.err();
  ASSERT_FALSE(program.wait_for_line("rigctld on .*").empty()) << program.err();
  EXPECT_EQ(program.stop(SIGHUP), 1);
  EXPECT_FALSE(program.wait_for_line("SIGHUP: .*\n" + failed + "\nThe settings are not saved!", 0)
                   .empty())
      << program.err();
  EXPECT_TRUE(plain_lines(program.err())) << program.err();
}

// In external selection mode the pins choose the VFO, as on the terminal:
// the simulator's status file names B, then C.
TEST(Headless, ThePinsSelectTheVfoInExternalMode) {
  ScratchDirectory dir;
  VfoSettings s = station_settings();
  s.external_select = true;
  put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
  write_text_file(dir.file("pins.txt"), "0x10\n");  // pin 13 high: B
  HeadlessProgram program(dir, {"--headless", "--port=sim", "--status-file=" + dir.file("pins.txt"),
                                "--rigctld=127.0.0.1:0"});
  ASSERT_TRUE(program.started());
  EXPECT_FALSE(program.wait_for_line("VFO B = 135\\.700 kHz, selected by the pins").empty())
      << program.err();
  write_text_file(dir.file("pins.new"), "0x20\n");  // pin 12 high: C
  ASSERT_EQ(std::rename(dir.file("pins.new").c_str(), dir.file("pins.txt").c_str()), 0);
  EXPECT_FALSE(program.wait_for_line("VFO C = 136\\.500 kHz, selected by the pins").empty())
      << program.err();
  EXPECT_EQ(program.stop(SIGTERM), 128 + SIGTERM);
}

// The log says what row 17 and the VFO lines would: the chip before the
// port, the DDS stopped for an output it cannot make and running again,
// and the VFO on the air while PTT is keyed (here until rigctl leaves).
TEST(Headless, TheLogNamesTheChipTheStoppedDdsAndTheVfoOnTheAir) {
  ScratchDirectory dir;
  VfoSettings s = station_settings();
  s.frequency[1] = 0;
  s.offset[1] = Extended(30'000'000);  // above the 24.999999 MHz ceiling at any frequency
  put_file(dir.file("SETTINGS.VFO"), bytes_of(s));
  HeadlessProgram program(dir, {"--headless", "--port=sim", "--chip=ad9833", "--rigctld=127.0.0.1:0"});
  ASSERT_TRUE(program.started());
  EXPECT_FALSE(program.wait_for_line("port: AD9833: simulated").empty()) << program.err();
  const std::vector<std::string> listening = program.wait_for_line("rigctld on (127\\.0\\.0\\.1:[0-9]+)");
  ASSERT_FALSE(listening.empty()) << program.err();

  EXPECT_EQ(rigctl(listening[1], {"V", "VFOB", "V", "VFOA"}, program).status, 0);
  EXPECT_FALSE(program
                   .wait_for_line("AD9833 output 30\\.000000 MHz is above 24\\.999999 MHz: DDS stopped\n"
                                  "VFO B = 0\\.000 kHz\n"
                                  "AD9833 output 3\\.573000 MHz: DDS running again\n"
                                  "VFO A = 3573\\.000 kHz")
                   .empty())
      << program.err();

  EXPECT_EQ(rigctl(listening[1], {"S", "1", "VFOC", "T", "1"}, program).status, 0);
  EXPECT_FALSE(program
                   .wait_for_line("VFO A = 3573\\.000 kHz, TX on VFO C = 136\\.500 kHz\n"
                                  "(client .* gone\n)?VFO A = 3573\\.000 kHz")
                   .empty())
      << program.err();
  EXPECT_EQ(program.stop(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(plain_lines(program.err())) << program.err();
}

// SIGINT ends at once without saving, as Ctrl-C does on the terminal.
TEST(Headless, SigintEndsWithoutSaving) {
  ScratchDirectory dir;
  const std::string settings = dir.file("SETTINGS.VFO");
  put_file(settings, bytes_of(station_settings()));
  HeadlessProgram program(dir, {"--headless", "--port=sim", "--rigctld=127.0.0.1:0"});
  ASSERT_TRUE(program.started());
  const std::vector<std::string> listening = program.wait_for_line("rigctld on (127\\.0\\.0\\.1:[0-9]+)");
  ASSERT_FALSE(listening.empty()) << program.err();
  EXPECT_EQ(rigctl(listening[1], {"F", "14074000"}, program).out, "");
  EXPECT_EQ(program.stop(SIGINT), 255);
  EXPECT_EQ(file_bytes(settings), bytes_of(station_settings()));
  EXPECT_EQ(program.err().find("saved in file"), std::string::npos) << program.err();
}

// Without a terminal, only --headless runs, and the refusal says so; with
// --headless, --rigctld is needed.
TEST(Headless, WithoutATerminalARunNeedsHeadlessAndHeadlessNeedsTheServer) {
  ScratchDirectory dir;
  HeadlessProgram plain(dir, {"--port=sim"});
  EXPECT_EQ(plain.wait_exit(), 2);
  EXPECT_NE(plain.err().find("--headless"), std::string::npos) << plain.err();
  EXPECT_EQ(names_in(dir.path().string()), std::vector<std::string>{});

  HeadlessProgram alone(dir, {"--headless", "--port=sim"});
  EXPECT_EQ(alone.wait_exit(), 2);
  EXPECT_NE(alone.err().find("--headless needs --rigctld"), std::string::npos) << alone.err();
}

}  // namespace
}  // namespace ddsvfo::e2e
