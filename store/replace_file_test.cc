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
  EXPECT_EQ(replace_file("data", fresh.data(), fresh.size()), ReplaceResult::kReplaced);
  EXPECT_EQ(file_bytes("data"), fresh);
  EXPECT_EQ(names_in(), std::vector<std::string>{"data"});
}

// A save killed earlier by the same process id leaves its temporary file;
// the next save picks another name and leaves that file alone.
TEST_F(ReplaceFileTest, LeftoverTemporaryFileIsAvoidedAndKept) {
  const std::string leftover = "data.tmp-" + std::to_string(::getpid()) + "-0";
  put_file(leftover, Bytes{9, 9});
  const Bytes fresh = {7, 7, 7};
  EXPECT_EQ(replace_file("data", fresh.data(), fresh.size()), ReplaceResult::kReplaced);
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
  EXPECT_EQ(replace_file("data", fresh.data(), fresh.size()), ReplaceResult::kReplaced);
  EXPECT_EQ(file_bytes("data"), fresh);
  kept.push_back("data");
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names_in(), kept);
}

}  // namespace
}  // namespace ddsvfo
