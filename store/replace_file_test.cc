#include "store/replace_file.h"

#include <unistd.h>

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

}  // namespace
}  // namespace ddsvfo
