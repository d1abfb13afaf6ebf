// SPDX-License-Identifier: GPL-3.0-or-later
// A save killed at a random moment, over and over: the settings file must
// then hold either the old record or the new one, all 112 bytes, never an
// empty, partial or mixed file.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "store/settings_file.h"
#include "store/store_test_support.h"

namespace ddsvfo {
namespace {

constexpr int kKills = 150;

using SaveUnderKillTest = StoreTest;

TEST_F(SaveUnderKillTest, FileIsAlwaysTheOldOrTheNewRecord) {
  const VfoSettings record_a = default_settings();
  const VfoSettings record_b = sample_record();
  const Bytes bytes_a = bytes_of(record_a);
  const Bytes bytes_b = bytes_of(record_b);
  SettingsFile file(posix);
  settings = record_a;
  (void)file.save(settings);

  // The seed is fixed; when the kill lands still depends on the scheduler,
  // which is the point. The delays span from before the first save starts
  // to well into the child's run of saves.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  int found_a = 0;
  int found_b = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Saves the two records by turns until killed.
      for (unsigned n = 0;; ++n) {
        settings = (n % 2 == 0) ? record_b : record_a;
        (void)file.save(settings);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto now = file_bytes(kSettingsFileName);
    ASSERT_TRUE(now.has_value()) << "after kill " << kill;
    ASSERT_TRUE(*now == bytes_a || *now == bytes_b) << "after kill " << kill;
    (*now == bytes_a ? found_a : found_b) += 1;
    // The killed save leaves at most its own temporary file.
    const std::string own_prefix = std::string(kSettingsFileName) + ".tmp-" + std::to_string(child) + "-";
    const auto names = names_in();
    ASSERT_LE(std::count_if(names.begin(), names.end(),
                            [&](const std::string& name) { return name.rfind(own_prefix, 0) == 0; }),
              1)
        << "after kill " << kill;
  }
  RecordProperty("old_or_new_a", found_a);
  RecordProperty("old_or_new_b", found_b);

  // The next save clears what the killed ones left.
  settings = record_b;
  (void)file.save(settings);
  EXPECT_EQ(names_in(), std::vector<std::string>{kSettingsFileName});
  EXPECT_EQ(file_bytes(kSettingsFileName), bytes_b);
}

}  // namespace
}  // namespace ddsvfo
