// SPDX-License-Identifier: GPL-3.0-or-later
// Hamlib's own client, rigctl -m 2 (NET rigctl), against the server over
// an in-memory rig, with the acceptance commands measured against the real
// rigctld. The server is served from this thread while rigctl runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/memory_rig.h"
#include "net/rigctl_server.h"
#include "net/server_test_support.h"
#include "testing/child_process.h"

namespace ddsvfo {
namespace {

struct ClientRun : ChildRun {
  double seconds = 0;
};

// Runs `rigctl -m 2 -r ADDRESS args...` and serves `server` until it ends;
// killed after 30 s.
ClientRun run_rigctl(RigctlServer& server, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  ClientRun run;
  static_cast<ChildRun&>(run) = run_child(rigctl_command(server.address_text(), args), 30000,
                                          [&server] { net_test::step(server, 5); });
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

class RigctlClientTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server_.listen("127.0.0.1:0").message(), ""); }

  ClientRun run(const std::vector<std::string>& args) {
    ClientRun r = run_rigctl(server_, args);
    EXPECT_NE(r.status, -1) << "rigctl did not start; scripts/install-deps installs it";
    EXPECT_NE(r.status, 127) << "rigctl not found; scripts/install-deps installs it";
    // rigctl waits 10 s for any reply it misses and then goes on with the
    // same output, so only the time shows a command left unanswered. The
    // margin is for a loaded machine; this is no speed goal.
    EXPECT_LT(r.seconds, 9.5) << "a reply is missing";
    return r;
  }

  MemoryRig rig_;
  RigctlServer server_{rig_};
};

TEST_F(RigctlClientTest, TheTestLinePrintsExactlyWithAndWithoutTheClientCache) {
  const std::vector<std::string> line = {"F", "7074000", "f", "V", "VFOB", "F", "10136000", "f",
                                         "V", "VFOA", "v", "f", "m", "s", "t"};
  std::vector<std::string> uncached = {"set_cache", "0"};
  uncached.insert(uncached.end(), line.begin(), line.end());
  for (const auto& args : {line, uncached}) {
    SCOPED_TRACE(args.front());
    const ClientRun r = run(args);
    EXPECT_EQ(r.out, "7074000\n10136000\nVFOA\n7074000\nUSB\n2400\n0\nVFOA\n0\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(rig_.frequency[0], 7074000);
  EXPECT_EQ(rig_.frequency[1], 10136000);
  EXPECT_EQ(rig_.selected, 0);
}

TEST_F(RigctlClientTest, StateOutlivesTheConnection) {
  EXPECT_EQ(run({"V", "VFOB", "F", "10136000", "V", "VFOA", "F", "14074000"}).out, "");
  const ClientRun r = run({"set_cache", "0", "f", "V", "VFOB", "f", "V", "VFOA"});
  EXPECT_EQ(r.out, "14074000\n10136000\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(RigctlClientTest, ModesAndPassbands) {
  const ClientRun r =
      run({"set_cache", "0", "M", "LSB", "1800", "m", "M", "USB", "-1", "m", "M", "USB", "2400", "m"});
  EXPECT_EQ(r.out, "LSB\n1800\nUSB\n1800\nUSB\n2400\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(RigctlClientTest, PrintsTheThreeErrorMessages) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"T", "1"}, "Feature not available"},
      {{"F", "99000000"}, "Argument out of domain of func"},
      {{"V", "VFOD"}, "Invalid parameter"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    const ClientRun r = run(c.args);
    EXPECT_EQ(last_line(r.out), c.message);
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(rig_.frequency[0], 7074000);
}

TEST_F(RigctlClientTest, PowerStatusAndVfoCheck) {
  const ClientRun r = run({"get_powerstat", "chk_vfo"});
  EXPECT_EQ(r.out, "1\n0\n");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace ddsvfo
