// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cstdio>
#include <string>
#include <thread>

#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

TEST(StatusText, HexWithPrefixOrDecimalElseNothingConnected) {
  struct Case {
    const char* text;
    std::uint8_t status;
  } const kCases[] = {
      {"0x30", 0x30}, {"48", 0x30},   {" 0x30\n", 0x30}, {"0X1f", 0x1F}, {"255", 0xFF},
      {"0", 0x00},    {"0x00", 0x00}, {"16\r\n", 0x10},  {"256", 0xFF},  {"0x100", 0xFF},
      {"abc", 0xFF},  {"", 0xFF},     {"0x", 0xFF},      {"-1", 0xFF},   {"3 0", 0xFF},
      {"0x3g", 0xFF}, {"1a", 0xFF},     {"0 x30", 0xFF},   {"0x0000030", 0x30},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_status_text(c.text), c.status);
  }
}

bool ready(int fd) {
  pollfd watch = {fd, POLLIN, 0};
  return poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN) != 0;
}

// The change descriptor is ready after each way the file can change, and no
// longer once the change was taken; the read then sees the new status.
TEST(SimPort, TheChangeDescriptorAnnouncesEveryChangeOfTheFile) {
  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  write_text_file(file, "0x30\n");
  SimPort port(file);
  ASSERT_EQ(port.select_port(printer_port(1)).message(), "");
  const int fd = port.status_change_descriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(port.read_status(), 0x30);
  EXPECT_FALSE(ready(fd));
  struct Change {
    const char* what;
    std::function<void()> make;
    std::uint8_t status;
  } const kChanges[] = {
      {"written in place", [&] { write_text_file(file, "0x10"); }, 0x10},
      {"renamed over",
       [&] {
         write_text_file(scratch.file("new"), "0x20");
         ASSERT_EQ(std::rename(scratch.file("new").c_str(), file.c_str()), 0);
       },
       0x20},
      {"removed", [&] { ASSERT_EQ(std::remove(file.c_str()), 0); }, 0xFF},
      {"made again", [&] { write_text_file(file, "0"); }, 0x00},
  };
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_TRUE(ready(fd));
    port.take_status_change();
    EXPECT_FALSE(ready(fd));
    EXPECT_EQ(port.read_status(), change.status);  // at once, not after the look-up interval
  }
}

TEST(SimPort, WithoutAFileTheChangeDescriptorIsNeverReady) {
  SimPort port("");
  ASSERT_GE(port.status_change_descriptor(), 0);
  EXPECT_FALSE(ready(port.status_change_descriptor()));
  EXPECT_EQ(port.read_status(), 0xFF);
}

TEST(SimPort, ReadsTheFileAsItIsNowWhateverReplacesIt) {
  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  SimPort port(file, 0);  // the name looked up at every read
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(port.read_status(), 0xFF);  // no file yet
  write_text_file(file, "0x30\n");
  EXPECT_EQ(port.read_status(), 0x30);
  write_text_file(file, "16");  // rewritten in place
  EXPECT_EQ(port.read_status(), 0x10);
  write_text_file(scratch.file("new"), "0x20");
  ASSERT_EQ(std::rename(scratch.file("new").c_str(), file.c_str()), 0);  // replaced
  EXPECT_EQ(port.read_status(), 0x20);
  write_text_file(file, "junk");
  EXPECT_EQ(port.read_status(), 0xFF);
  std::remove(file.c_str());
  EXPECT_EQ(port.read_status(), 0xFF);
}

// The file stays open between reads, which see what is written into it at
// once; another file under its name is seen at the next look-up.
TEST(SimPort, KeepsTheFileOpenAndLooksUpTheNameOnlyNowAndThen) {
  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  write_text_file(file, "0x30");
  SimPort seldom(file, 60 * 60 * 1000);
  ASSERT_EQ(seldom.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(seldom.read_status(), 0x30);
  write_text_file(file, "0x10");
  EXPECT_EQ(seldom.read_status(), 0x10);
  std::remove(file.c_str());
  EXPECT_EQ(seldom.read_status(), 0x10);  // the open file, removed from its directory

  write_text_file(file, "0x30");
  SimPort often(file, 1);
  ASSERT_EQ(often.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(often.read_status(), 0x30);
  std::remove(file.c_str());
  write_text_file(file, "0x20");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(often.read_status(), 0x20);
}

// Nothing but the start of a regular file is read, and never with a wait:
// a directory, a device, a FIFO (with or without a writer), a file the
// kernel refuses to read and a long file all read as nothing connected.
TEST(SimPort, AnythingButAShortRegularFileReadsHighAtOnce) {
  const ScratchDirectory scratch;
  ASSERT_EQ(::mkdir(scratch.file("dir").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(scratch.file("fifo").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(scratch.file("fed-fifo").c_str(), 0644), 0);
  const int writer = ::open(scratch.file("fed-fifo").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "0x30\n", 5), 5);
  write_text_file(scratch.file("long"), "0x30" + std::string(kMaxStatusText, ' '));
  write_text_file(scratch.file("longest"), "0x30" + std::string(kMaxStatusText - 4, ' '));
  struct Case {
    std::string path;
    std::uint8_t status;
  } const kCases[] = {
      {scratch.file("dir"), 0xFF},      {"/proc/self/mem", 0xFF},
      {"/dev/zero", 0xFF},              {"/dev/null", 0xFF},
      {scratch.file("fifo"), 0xFF},     {scratch.file("fed-fifo"), 0xFF},
      {scratch.file("long"), 0xFF},     {scratch.file("longest"), 0x30},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    SimPort port(c.path, 0);
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    EXPECT_EQ(port.read_status(), c.status);
    EXPECT_EQ(port.read_status(), c.status);
  }
  ::close(writer);
}

TEST(SimPort, WithoutAFileOrBeforeASelectionReadsHigh) {
  SimPort no_file("");
  EXPECT_EQ(no_file.select_port(printer_port(1)).message(), "");
  EXPECT_EQ(no_file.read_status(), 0xFF);

  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  write_text_file(file, "0x00");
  SimPort unselected(file);
  EXPECT_EQ(unselected.read_status(), 0xFF);
}

}  // namespace
}  // namespace ddsvfo
