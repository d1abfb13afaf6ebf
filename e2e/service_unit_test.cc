// SPDX-License-Identifier: GPL-3.0-or-later
// The service's unit as systemd reads it: systemd-analyze finds nothing
// wrong with it, and rates its sandbox. The unit starts /usr/bin/ddsvfo,
// which a test machine need not have: the copy under test starts the
// program of this build instead, and man finds the manual page the unit
// names in this build's tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "testing/child_process.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

constexpr char kInstalledProgram[] = "/usr/bin/ddsvfo";

bool have_systemd_analyze() {
  return run_child({"sh", "-c", "command -v systemd-analyze"}, 5000).status == 0;
}

// The unit as shipped, its program this build's, written as ddsvfo.service
// in `dir`; "" when the unit does not start kInstalledProgram.
std::string unit_of_this_build(const ScratchDirectory& dir) {
  std::string unit = read_text_file(DDSVFO_SOURCE_DIR "/packaging/ddsvfo.service");
  const std::string exec = std::string("ExecStart=") + kInstalledProgram + " ";
  const std::size_t at = unit.find(exec);
  if (at == std::string::npos) return "";
  unit.replace(at, exec.size(), std::string("ExecStart=") + DDSVFO_BINARY + " ");
  const std::string path = dir.file("ddsvfo.service");
  write_text_file(path, unit);
  return path;
}

TEST(ServiceUnit, SystemdAnalyzeVerifiesItClean) {
  if (!have_systemd_analyze()) GTEST_SKIP() << "systemd-analyze is not installed (package systemd)";
  ScratchDirectory dir;
  const std::string unit = unit_of_this_build(dir);
  ASSERT_FALSE(unit.empty()) << "the unit does not start " << kInstalledProgram;
  // Documentation=man:ddsvfo(1): the page of this build, where man looks.
  ASSERT_EQ(run_child({"sh", "-c", "mkdir man1 && cp \"$1\" man1/", "sh", DDSVFO_MANPAGE}, 5000).status, 0);
  ASSERT_EQ(setenv("MANPATH", dir.path().c_str(), 1), 0);
  const ChildRun run = run_child({"systemd-analyze", "verify", unit}, 60000);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
}

// The exposure figure is systemd's own judgement, 0.0 (locked down) to 10.0:
// the unit keeps it at "OK" (below 2.0 with systemd 252), the figure printed
// for the record.
TEST(ServiceUnit, SystemdAnalyzeSecurityRatesItOk) {
  if (!have_systemd_analyze()) GTEST_SKIP() << "systemd-analyze is not installed (package systemd)";
  ScratchDirectory dir;
  const std::string unit = unit_of_this_build(dir);
  ASSERT_FALSE(unit.empty());
  const ChildRun run =
      run_child({"systemd-analyze", "security", "--offline=true", "--no-pager", unit}, 60000);
  std::smatch match;
  const std::regex overall("Overall exposure level for ddsvfo.service: ([0-9.]+) ([A-Z]+)");
  ASSERT_TRUE(std::regex_search(run.out, match, overall)) << run.out << run.err;
  std::printf("systemd-analyze security: exposure %s %s\n", match[1].str().c_str(),
              match[2].str().c_str());
  EXPECT_LT(std::stod(match[1].str()), 2.0) << run.out;
  EXPECT_EQ(match[2].str(), "OK");
  // Each hardening setting the unit relies on is one systemd counts as set.
  for (const char* setting : {"NoNewPrivileges=", "ProtectSystem=", "ProtectHome=", "PrivateTmp=",
                              "CapabilityBoundingSet=~CAP_SYS_RAWIO", "RestrictAddressFamilies=~…"}) {
    SCOPED_TRACE(setting);
    const std::regex line(std::string("\n✓ ") + std::regex_replace(setting, std::regex("[.~*]"), "\\$&"));
    EXPECT_TRUE(std::regex_search(run.out, line)) << run.out;
  }
}

}  // namespace
}  // namespace ddsvfo::e2e
