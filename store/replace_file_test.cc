// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/replace_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/store_test_support.h"

namespace ddsvfo {
namespace {

using ReplaceFileTest = StoreTest;

TEST_F(ReplaceFileTest, WritesExactlyTheGivenBytes) {
  put_file("data", Bytes(300, 0x11));
  const Bytes fresh = {1, 2, 3, 0, 5};
  EXPECT_TRUE(replace_file(posix, "data", fresh.data(), fresh.size()).ok());
  EXPECT_EQ(file_bytes("data"), fresh);
  EXPECT_EQ(names_in(), std::vector<std::string>{"data"});
}

// A save killed earlier by the same process id leaves its temporary file;
// the next save picks another name and leaves that file alone.
TEST_F(ReplaceFileTest, LeftoverTemporaryFileIsAvoidedAndKept) {
  const std::string leftover = "data.tmp-" + std::to_string(::getpid()) + "-0";
  put_file(leftover, Bytes{9, 9});
  const Bytes fresh = {7, 7, 7};
  EXPECT_TRUE(replace_file(posix, "data", fresh.data(), fresh.size()).ok());
  EXPECT_EQ(file_bytes("data"), fresh);
  EXPECT_EQ(file_bytes(leftover), (Bytes{9, 9}));
  EXPECT_EQ(names_in(), (std::vector<std::string>{"data", leftover}));
}

// Saves killed before their rename leave their temporary file; the next
// save removes those whose process is gone, and nothing else.
TEST_F(ReplaceFileTest, AbandonedTemporaryFilesOfGoneProcessesAreRemoved) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string live = std::to_string(::getppid());

  const std::vector<std::string> removed = {"data.tmp-" + dead + "-0", "data.tmp-" + dead + "-7"};
  std::vector<std::string> kept = {
      "data.tmp-" + live + "-0",        // its process still runs
      "data.tmp-" + dead + "-0.bak",    // other names
      "data.tmp-" + dead + "-",         "data.tmp-x-0",
      "data.tmp-0-0",                   "other.tmp-" + dead + "-0",
      "data.tmp-" + dead + "-1",        // a directory, not a file
      "data.tmp-" + dead + "-2",        // a link
  };
  for (const std::string& name : removed) put_file(name, Bytes{9});
  for (std::size_t i = 0; i + 2 < kept.size(); ++i) put_file(kept[i], Bytes{9});
  ASSERT_EQ(::mkdir(kept[kept.size() - 2].c_str(), 0755), 0);
  ASSERT_EQ(::symlink("data", kept.back().c_str()), 0);

  const Bytes fresh = {7, 7, 7};
  EXPECT_TRUE(replace_file(posix, "data", fresh.data(), fresh.size()).ok());
  EXPECT_EQ(file_bytes("data"), fresh);
  kept.push_back("data");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(), kept);
}

// A failure says which kind it was, names the file the caller gave and
// gives the system's reason, the same for the new file and for the rewrite
// in place.
TEST_F(ReplaceFileTest, FailureNamesTheFileAndTheReason) {
  struct Case {
    const char* situation;
    bool exists;
    std::vector<FileStep> faults;
    Status::Code code;
    const char* message;
  } const kCases[] = {
      {"protected directory, no file", false, {FileStep::kCreate}, Status::Code::kNotCreated,
       "data: Permission denied"},
      {"no inodes left, no file", false, {FileStep::kCreateNoInodes}, Status::Code::kNotCreated,
       "data: No space left on device"},
      {"read-only file", true, {FileStep::kWritableCheck}, Status::Code::kNotCreated,
       "data: Permission denied"},
      {"write fails", true, {FileStep::kWrite}, Status::Code::kIOError,
       "data: Input/output error"},
      {"disk full", false, {FileStep::kDiskFull}, Status::Code::kIOError,
       "data: No space left on device"},
      {"flush fails", true, {FileStep::kFileSync}, Status::Code::kIOError,
       "data: Input/output error"},
      {"rename fails", true, {FileStep::kRename}, Status::Code::kIOError,
       "data: Input/output error"},
      {"in place, not writable", true, {FileStep::kCreate, FileStep::kOpenForWriting},
       Status::Code::kNotCreated, "data: Permission denied"},
      {"in place, quota full", true, {FileStep::kCreate, FileStep::kQuotaFull},
       Status::Code::kIOError, "data: took 3 of 4 bytes"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    ScratchDirectory fresh;
    FaultyFileSystem faulty;
    for (FileStep step : c.faults) faulty.fail(step);
    if (c.exists) put_file("data", Bytes{1, 2, 3});
    const Bytes bytes = {7, 7, 7, 7};

    const Status status = replace_file(faulty, "data", bytes.data(), bytes.size());

    EXPECT_EQ(status.code(), c.code);
    EXPECT_EQ(status.message(), c.message);
  }
}

}  // namespace
}  // namespace ddsvfo
