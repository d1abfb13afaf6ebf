// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary against settings files that others have tampered with or
// that the system cannot hold: a link planted in a shared directory, a full
// disk. Whatever is in the way, the program must not write over a file that
// is not its record, and must keep the record where it can.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "e2e/loopback_client.h"
#include "e2e/program_start.h"
#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

constexpr uid_t kOtherUser = 65534;

std::unique_ptr<TerminalSession> start_in(const std::string& directory,
                                          std::vector<std::string> extra = {}) {
  TerminalSession::Options options;
  options.directory = directory;
  options.args = on_sim_port(std::move(extra));
  return std::make_unique<TerminalSession>(options);
}

// The rows of the screen from the top down to the first blank one, joined
// by blanks: a message broken between words reads as it was written.
std::string shown(const TerminalSession& session) {
  std::string text;
  for (int row = 1; row <= 25; ++row) {
    std::string line = session.row_text(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty()) break;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

// The command words that run the program as nobody (65534) when the tests
// run as root, whom permission bits never refuse; none otherwise.
std::vector<std::string> as_plain_user() {
  if (::geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

// Someone's notes, as long as a text of a few pages.
std::string notes_text() {
  std::string text;
  while (text.size() < 7492) text += "Thursday: 7.050 net, bring the new antenna. ";
  return text.substr(0, 7492);
}

// SETTINGS.VFO in a directory like /tmp, linked by another user to a file of
// the one who starts the program: the link is not followed, the file it
// points to is neither read nor written. The same link is followed where the
// kernel's protected_symlinks rule follows it.
TEST(SettingsFileAttack, AnotherUsersLinkInAStickyDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
  struct Case {
    const char* situation;
    mode_t directory_mode;
    uid_t directory_owner;
    uid_t link_owner;
    bool followed;
  } const kCases[] = {
      {"another user's link, sticky world-writable directory", 01777, 0, kOtherUser, false},
      {"the directory owner's link there", 01777, kOtherUser, kOtherUser, true},
      {"one's own link there", 01777, kOtherUser, 0, true},
      {"another user's link, sticky directory not world-writable", 01775, 0, kOtherUser, true},
      {"another user's link, world-writable directory not sticky", 0777, 0, kOtherUser, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    ScratchDirectory scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string shared = scratch.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.directory_owner, c.directory_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.directory_mode), 0);
    const std::string notes = scratch.file("notes.txt");
    write_text_file(notes, notes_text());
    const std::string link = shared + "/SETTINGS.VFO";
    ASSERT_EQ(::symlink(notes.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);

    auto session = start_in(shared);
    ASSERT_TRUE(session->wait_for_text("Hit any key to continue...")) << session->screen_text();
    session->settle();
    const std::string refused = std::string("Unable to read SETTINGS.VFO! SETTINGS.VFO") +
                                ": another user's link in a sticky world-writable directory, "
                                "not followed";
    EXPECT_EQ(shown(*session).rfind(refused, 0) == 0, !c.followed) << shown(*session);
    session->send("\r");
    ASSERT_TRUE(session->wait_for_text(kTitle));
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), c.followed ? 0 : 1);

    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    if (c.followed) {
      // No record of this program: kept aside before the record took its place.
      EXPECT_EQ(file_bytes(notes).value_or(Bytes{}).size(), 112u);
      EXPECT_EQ(read_text_file(notes + ".invalid"), notes_text());
    } else {
      EXPECT_EQ(read_text_file(notes), notes_text());
    }
  }
}

// With few descriptors allowed, clients that connect until the server
// refuses them take every descriptor the program could have; Esc must
// still save, the clients and the server being closed first.
TEST(SettingsFileAttack, ClientsHoldingEveryDescriptorDoNotStopTheSave) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' run-time probes memory through a pipe of its own: with
  // no descriptor left it takes every object for unreadable and reports a
  // false invalid vptr at the next virtual call.
  GTEST_SKIP() << "the sanitizers' run-time needs descriptors of its own";
#endif
  ScratchDirectory dir;
  put_file(dir.file("SETTINGS.VFO"), kDefaultBytes);
  const int port = free_loopback_port();
  ASSERT_NE(port, 0);
  TerminalSession::Options options;
  options.directory = dir.path();
  options.prefix = {"prlimit", "--nofile=12", "--"};
  options.args = on_sim_port({"--rigctld=127.0.0.1:" + std::to_string(port)});
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text(kTitle)) << session.screen_text();
  session.send(keys::kRight);
  session.settle();

  // More clients than descriptors: the later ones are accepted and closed
  // at once, which a client sees as the end of its stream.
  std::vector<std::unique_ptr<LoopbackClient>> clients;
  const Between pump = [&session] { session.pump(0); };
  int served = 0;
  for (int i = 0; i < 20; ++i) {
    clients.push_back(std::make_unique<LoopbackClient>(port));
    ASSERT_TRUE(clients.back()->connected());
    if (clients.back()->exchange("f\n", 2, pump).size() == 2) ++served;
  }
  EXPECT_GT(served, 0) << "served " << served;
  EXPECT_LT(served, 20);  // the limit was reached

  session.send(keys::kEsc);
  EXPECT_EQ(session.wait_exit(), 0) << session.raw_output();
  EXPECT_NE(session.raw_output().find("All settings are now saved in file SETTINGS.VFO."),
            std::string::npos)
      << session.raw_output();
  VfoSettings expected = default_settings();
  expected.frequency[0] = 1;
  EXPECT_EQ(file_bytes(dir.file("SETTINGS.VFO")), bytes_of(expected));
}

// A settings file that exists but cannot be read (write-only, mode 0200):
// the program says why, runs on the defaults, and leaves the file as it
// was; Esc says the settings were not saved, and the status is 1.
TEST(SettingsFileProgram, UnreadableFileIsNeverWrittenOver) {
  if (::geteuid() == 0 && program_emulated()) {
    GTEST_SKIP() << "the emulator opens the program again as nobody, who may not reach the build "
                    "folder";
  }
  ScratchDirectory scratch;
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const std::string dir = scratch.file("home");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::string file = dir + "/SETTINGS.VFO";
  VfoSettings saved = default_settings();
  saved.frequency[0] = 7'050'000;
  put_file(file, bytes_of(saved), 0200);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  TerminalSession::Options options;
  options.directory = dir;
  options.prefix = as_plain_user();
  options.args = on_sim_port();
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text("Hit any key to continue...")) << session.screen_text();
  session.settle();
  EXPECT_EQ(shown(session).rfind("Unable to read SETTINGS.VFO! SETTINGS.VFO: Permission denied "
                                 "Default settings installed! Changes will not be saved! "
                                 "SETTINGS.VFO: unreadable (Permission denied) Please check all "
                                 "settings!",
                                 0),
            0u)
      << shown(session);
  session.send("x");
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.send(keys::kRight);
  session.send(keys::kEsc);
  EXPECT_EQ(session.wait_exit(), 1);
  EXPECT_NE(session.raw_output().find("Error! Unable to write to file SETTINGS.VFO!"),
            std::string::npos)
      << session.raw_output();
  EXPECT_NE(session.raw_output().find("The settings are not saved!"), std::string::npos);
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(file_bytes(file), bytes_of(saved));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"SETTINGS.VFO"});
}

// Two programs on one settings file: the second says at start-up which
// process holds the file and that its changes will not be saved, runs, and
// at Esc says so again instead of saving; the first saves as always.
TEST(SettingsFileProgram, SecondRunOnTheSameFileSavesNothing) {
  ScratchDirectory dir;
  auto first = start_at_main_screen_in(dir, on_sim_port());
  first->send(keys::kRight);
  first->settle();

  auto second = start_program(dir, on_sim_port());
  ASSERT_TRUE(second->wait_for_text("Hit any key to continue...")) << second->screen_text();
  second->settle();
  const std::string held = "SETTINGS.VFO: in use by process " + std::to_string(first->pid());
  EXPECT_EQ(second->row_text(1).substr(0, 27 + held.size()),
            "Changes will not be saved! " + held);
  second->send("x");
  ASSERT_TRUE(second->wait_for_text(kTitle));
  second->send(keys::kPageUp);
  second->settle();
  second->send(keys::kEsc);
  EXPECT_EQ(second->wait_exit(), 1);
  // The line runs past the row; the process id begins the next.
  EXPECT_NE(second->raw_output().find(
                "Error! Unable to write to file SETTINGS.VFO! SETTINGS.VFO: in use by process"),
            std::string::npos)
      << second->raw_output();
  EXPECT_NE(second->raw_output().find(std::to_string(first->pid()) + "\r\n       The settings "
                                                                     "are not saved!"),
            std::string::npos);
  EXPECT_EQ(file_bytes(dir.file("SETTINGS.VFO")), kDefaultBytes);

  first->send(keys::kEsc);
  EXPECT_EQ(first->wait_exit(), 0);
  VfoSettings expected = default_settings();
  expected.frequency[0] = 1;
  EXPECT_EQ(file_bytes(dir.file("SETTINGS.VFO")), bytes_of(expected));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"SETTINGS.VFO"});
}

// --settings names the file, anywhere: it is created, saved and replaced
// there, with its temporary files beside it, and nothing lands in the
// current directory. Where it cannot be made, every line names it and the
// reason, and the status is 1.
TEST(SettingsFileProgram, SettingsFileNamedOnTheCommandLine) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkdir(dir.file("work").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(dir.file("state").c_str(), 0755), 0);
  const std::string file = dir.file("state/vfo.bin");
  TerminalSession::Options options;
  options.directory = dir.file("work");
  options.args = on_sim_port({"--settings=" + file});
  {
    TerminalSession session(options);
    ASSERT_TRUE(session.wait_for_text("Hit any key to continue...")) << session.screen_text();
    session.settle();
    EXPECT_EQ(shown(session).rfind("Cannot find " + file + "! " + file +
                                       ": No such file or directory Default settings installed! "
                                       "All settings are now saved in file " + file + ".",
                                   0),
              0u)
        << shown(session);
    session.send("x");
    ASSERT_TRUE(session.wait_for_text(kTitle));
    session.send(keys::kRight);
    session.send(keys::kEsc);
    EXPECT_EQ(session.wait_exit(), 0);
    EXPECT_NE(session.raw_output().find("All settings are now saved in file " + file + "."),
              std::string::npos);
  }
  VfoSettings expected = default_settings();
  expected.frequency[0] = 1;
  EXPECT_EQ(file_bytes(file), bytes_of(expected));
  EXPECT_EQ(names_in(dir.file("state")), std::vector<std::string>{"vfo.bin"});
  EXPECT_EQ(names_in(dir.file("work")), std::vector<std::string>{});

  const std::string nowhere = dir.file("no-such-directory/vfo.bin");
  options.args = on_sim_port({"--settings=" + nowhere});
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text("Hit any key to continue...")) << session.screen_text();
  session.settle();
  EXPECT_NE(shown(session).find("Error! Unable to create file " + nowhere + "! " + nowhere +
                                ": No such file or directory        The settings are not saved!"),
            std::string::npos)
      << shown(session);
  session.send("x");
  ASSERT_TRUE(session.wait_for_text(kTitle));
  session.send(keys::kEsc);
  EXPECT_EQ(session.wait_exit(), 1);
  EXPECT_NE(session.raw_output().find("Error! Unable to create file " + nowhere + "!"),
            std::string::npos);
}

// A file too short for the record is kept aside before the defaults take
// its place, and the message says where.
TEST(SettingsFileProgram, ShortFileIsKeptAsInvalid) {
  ScratchDirectory dir;
  const Bytes short_file(kDefaultBytes.begin(), kDefaultBytes.begin() + 111);
  put_file(dir.file("SETTINGS.VFO"), short_file, 0640);
  auto session = start_program(dir, on_sim_port());
  ASSERT_TRUE(session->wait_for_text("Hit any key to continue...")) << session->screen_text();
  session->settle();
  EXPECT_EQ(shown(*session).rfind("Unable to read SETTINGS.VFO! SETTINGS.VFO: 111 of 112 bytes "
                                  "SETTINGS.VFO was kept as SETTINGS.VFO.invalid. Default "
                                  "settings installed! All settings are now saved in file "
                                  "SETTINGS.VFO.",
                                  0),
            0u)
      << shown(*session);
  EXPECT_EQ(file_bytes(dir.file("SETTINGS.VFO.invalid")), short_file);
  EXPECT_EQ(file_mode(dir.file("SETTINGS.VFO.invalid")), 0640u);
  EXPECT_EQ(file_bytes(dir.file("SETTINGS.VFO")), kDefaultBytes);
  session->send("x");
  ASSERT_TRUE(session->wait_for_text(kTitle));
  session->send(keys::kEsc);
  EXPECT_EQ(session->wait_exit(), 0);
  EXPECT_EQ(names_in(dir.path()),
            (std::vector<std::string>{"SETTINGS.VFO", "SETTINGS.VFO.invalid"}));
}

// A small file system of its own, in a mount namespace of this test
// process alone, unmounted at the end.
class SmallDisk {
 public:
  // Mounts a tmpfs of `bytes` on the empty directory `where`; error() says
  // why when it cannot (no privilege for a namespace or a mount).
  SmallDisk(const std::string& where, std::size_t bytes) : where_(where) {
    // Root has a mount namespace of its own; another user takes a user
    // namespace too, in which it keeps its own ids.
    if (::unshare(CLONE_NEWNS) != 0) {
      const uid_t uid = ::geteuid();
      const gid_t gid = ::getegid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        error_ = std::string("unshare: ") + std::strerror(errno);
        return;
      }
      write_text_file("/proc/self/setgroups", "deny");
      write_text_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
      write_text_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", where.c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) !=
            0) {
      error_ = std::string("mount: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  const std::string& error() const { return error_; }

  // Writes `name` until the disk takes no more.
  static void fill(const std::string& name) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    for (int i = 0; i < 100000 && ::write(fd, block.data(), block.size()) > 0; ++i) {
    }
    for (int i = 0; i < 100000 && ::write(fd, block.data(), 1) > 0; ++i) {
    }
    ::close(fd);
  }

 private:
  std::string where_;
  std::string error_;
  bool mounted_ = false;
};

// A full disk, with the settings file on it: there is no room for the new
// file beside it, but the file's own blocks take the record, and Esc saves.
TEST(SettingsFileProgram, FullDiskStillTakesTheSave) {
  ScratchDirectory dir;
  const std::string disk = dir.file("disk");
  ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
  SmallDisk small(disk, 64 * 1024);
  if (!small.error().empty()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << small.error();
  put_file(disk + "/SETTINGS.VFO", kDefaultBytes);
  SmallDisk::fill(disk + "/fill");
  TerminalSession::Options options;
  options.directory = disk;
  options.args = on_sim_port();
  TerminalSession session(options);
  ASSERT_TRUE(session.wait_for_text(kTitle)) << session.screen_text();
  session.send(keys::kRight);
  session.settle();
  session.send(keys::kEsc);
  EXPECT_EQ(session.wait_exit(), 0);
  EXPECT_NE(session.raw_output().find("All settings are now saved in file SETTINGS.VFO."),
            std::string::npos)
      << session.raw_output();
  VfoSettings expected = default_settings();
  expected.frequency[0] = 1;
  EXPECT_EQ(file_bytes(disk + "/SETTINGS.VFO"), bytes_of(expected));
  EXPECT_EQ(names_in(disk), (std::vector<std::string>{"SETTINGS.VFO", "fill"}));
}

}  // namespace
}  // namespace ddsvfo::e2e
