// The real binary against files and outputs that fight back: a status file
// that is no file, a trace that nobody reads or that cannot be written,
// standard output that refuses the help text, a device that is no port.
// Whatever they do, the program must neither crash nor stall, and must say
// what went wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

constexpr int kBlue = 1, kRed = 4;
const char kTitle[] = "AD9832/AD9835 VFO by Quorin (v1.1)";

class HostileFiles : public testing::Test {
 protected:
  std::unique_ptr<TerminalSession> start(std::vector<std::string> args) {
    TerminalSession::Options options;
    options.directory = dir_.path();
    options.args = std::move(args);
    return std::make_unique<TerminalSession>(options);
  }

  // With the default settings file, so that no pause comes before the main
  // screen.
  std::unique_ptr<TerminalSession> start_at_main_screen(std::vector<std::string> args) {
    put_file(dir_.file("SETTINGS.VFO"), kDefaultBytes);
    auto session = start(std::move(args));
    EXPECT_TRUE(session->wait_for_text(kTitle));
    session->settle();
    return session;
  }

  ScratchDirectory dir_;
};

// External selection with a status file that reads as nothing connected:
// the pins high select VFO D, and the keys still work.
TEST_F(HostileFiles, StatusFileThatIsNoFileReadsAsNothingConnected) {
  ASSERT_EQ(::mkdir(dir_.file("pins").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir_.file("pins.fifo").c_str(), 0644), 0);
  for (const std::string& path :
       {dir_.file("pins"), std::string("/proc/self/mem"), std::string("/dev/zero"),
        dir_.file("pins.fifo")}) {
    SCOPED_TRACE(path);
    auto session = start_at_main_screen({"--port=sim", "--status-file=" + path});
    session->send("v");
    session->settle();
    EXPECT_TRUE(session->running());
    EXPECT_NE(session->screen_text().find("VFO selection: EXTERNAL"), std::string::npos)
        << session->screen_text();
    EXPECT_EQ(session->background(2, 5), kRed);  // VFO D
    EXPECT_EQ(session->background(2, 2), kBlue);
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), 0);
  }
}

}  // namespace
}  // namespace ddsvfo::e2e
