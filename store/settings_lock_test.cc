// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "store/replace_file.h"
#include "store/store_test_support.h"

namespace ddsvfo {
namespace {

using SettingsLockTest = StoreTest;

const char kFile[] = "SETTINGS.VFO";

// Another process that takes the lock on `path` and holds it until the
// test lets it go.
class OtherRun {
 public:
  explicit OtherRun(const std::string& path) {
    int ready[2], go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      PosixFileSystem posix;
      SettingsLock lock(posix);
      const char state = static_cast<char>('0' + static_cast<int>(lock.take(path)));
      (void)!::write(ready[1], &state, 1);
      char byte;
      (void)!::read(go[0], &byte, 1);  // until the test closes its end
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char state = 0;
    if (::read(ready[0], &state, 1) == 1) state_ = static_cast<SettingsLock::State>(state - '0');
    ::close(ready[0]);
  }
  ~OtherRun() {
    if (go_ >= 0) ::close(go_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  SettingsLock::State state() const { return state_; }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  SettingsLock::State state_ = SettingsLock::State::kNone;
};

TEST_F(SettingsLockTest, SecondRunFindsTheFileHeldAndByWhom) {
  put_file(kFile, kDefaultBytes);
  {
    OtherRun first(kFile);
    ASSERT_EQ(first.state(), SettingsLock::State::kHeld);
    SettingsLock second(posix);
    EXPECT_EQ(second.take(kFile), SettingsLock::State::kHeldElsewhere);
    EXPECT_EQ(second.holder(), first.pid());
    // Through a link to it, too: the lock is the file's, not the name's.
    ASSERT_EQ(::symlink(kFile, "other-name"), 0);
    EXPECT_EQ(second.take("other-name"), SettingsLock::State::kHeldElsewhere);
    EXPECT_EQ(second.holder(), first.pid());
  }
  SettingsLock after(posix);
  EXPECT_EQ(after.take(kFile), SettingsLock::State::kHeld);
  EXPECT_EQ(file_bytes(kFile), kDefaultBytes);  // nothing written into it
}

TEST_F(SettingsLockTest, NoFileNoLock) {
  SettingsLock lock(posix);
  EXPECT_EQ(lock.take(kFile), SettingsLock::State::kNone);
  ASSERT_EQ(::mkdir("dir", 0755), 0);
  EXPECT_EQ(lock.take("dir"), SettingsLock::State::kNone);
}

// A save puts a new file in the old one's place; taken again, the lock is
// on the new file, which a second run then finds held.
TEST_F(SettingsLockTest, TakenAgainAfterASaveItHoldsTheNewFile) {
  put_file(kFile, kDefaultBytes);
  SettingsLock lock(posix);
  ASSERT_EQ(lock.take(kFile), SettingsLock::State::kHeld);
  const Bytes fresh = bytes_of(sample_record());
  ASSERT_TRUE(replace_file(posix, kFile, fresh.data(), fresh.size()).ok());
  {
    OtherRun meanwhile(kFile);
    EXPECT_EQ(meanwhile.state(), SettingsLock::State::kHeld);  // the old file was locked
  }
  ASSERT_EQ(lock.take(kFile), SettingsLock::State::kHeld);
  OtherRun later(kFile);
  EXPECT_EQ(later.state(), SettingsLock::State::kHeldElsewhere);
}

// Another run's save renames its new file over the name between this run's
// open and its lock: the file locked is then the old one, no longer behind
// the name, so the lock is taken again on the new one.
class RenameBeforeTheLock : public PosixFileSystem {
 public:
  int flock(int fd, int operation) override {
    if (!renamed_) {
      renamed_ = true;
      const Bytes fresh = bytes_of(sample_record());
      put_file("newer", fresh);
      if (PosixFileSystem::rename("newer", kFile) != 0) return -1;
    }
    return PosixFileSystem::flock(fd, operation);
  }

 private:
  bool renamed_ = false;
};

TEST_F(SettingsLockTest, FileReplacedWhileBeingLockedIsLockedAnew) {
  put_file(kFile, kDefaultBytes);
  RenameBeforeTheLock racing;
  SettingsLock lock(racing);
  EXPECT_EQ(lock.take(kFile), SettingsLock::State::kHeld);
  OtherRun other(kFile);
  EXPECT_EQ(other.state(), SettingsLock::State::kHeldElsewhere);
  EXPECT_EQ(file_bytes(kFile), bytes_of(sample_record()));
}

TEST(FlockHolder, FindsTheHolderOfThatFileOnly) {
  const dev_t device = makedev(0xfe, 0x01);
  struct Case {
    const char* text;
    pid_t holder;
  } const kCases[] = {
      {"1: FLOCK  ADVISORY  WRITE 4711 fe:01:123 0 EOF\n", 4711},
      {"1: POSIX  ADVISORY  WRITE 99 fe:01:77 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 4711 fe:01:123 0 EOF\n",
       4711},
      {"1: FLOCK  ADVISORY  WRITE 4711 fe:01:1234 0 EOF\n", 0},  // another inode
      {"1: FLOCK  ADVISORY  WRITE 4711 fe:02:123 0 EOF\n", 0},   // another device
      {"1: POSIX  ADVISORY  WRITE 4711 fe:01:123 0 EOF\n", 0},   // not a flock
      {"1: -> FLOCK  ADVISORY  WRITE 4712 fe:01:123 0 EOF\n", 0},  // a waiter
      {"", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(flock_holder(c.text, device, 123), c.holder);
  }
}

}  // namespace
}  // namespace ddsvfo
