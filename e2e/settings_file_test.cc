// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary against settings files that others have tampered with or
// that the system cannot hold: a link planted in a shared directory, a full
// disk. Whatever is in the way, the program must not write over a file that
// is not its record, and must keep the record where it can.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
    session->send("\r");
    ASSERT_TRUE(session->wait_for_text(kTitle));
    session->send(keys::kEsc);
    session->wait_exit();

    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    if (c.followed) {
      EXPECT_EQ(file_bytes(notes).value_or(Bytes{}).size(), 112u);  // the record replaced them
    } else {
      EXPECT_EQ(read_text_file(notes), notes_text());
    }
  }
}

// With few descriptors allowed, clients that connect until the server
// refuses them take every descriptor the program could have; Esc must
// still save, the clients and the server being closed first.
TEST(SettingsFileAttack, ClientsHoldingEveryDescriptorDoNotStopTheSave) {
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

}  // namespace
}  // namespace ddsvfo::e2e
