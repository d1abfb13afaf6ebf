// SPDX-License-Identifier: GPL-3.0-or-later
// Starting the real program for an end-to-end test: in a scratch directory,
// on the simulated port unless the test names another, and on to the main
// screen with the default settings file already there.
#ifndef DDSVFO_E2E_PROGRAM_START_H_
#define DDSVFO_E2E_PROGRAM_START_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {

// The main screen's title line.
inline constexpr char kTitle[] = "AD9832/AD9835 VFO by Quorin (v1.1)";

// `extra` after --port=sim, so that no port message comes.
inline std::vector<std::string> on_sim_port(std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--port=sim"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The program with `args` in the scratch directory `dir`.
inline std::unique_ptr<TerminalSession> start_program(const ScratchDirectory& dir,
                                                      std::vector<std::string> args) {
  TerminalSession::Options options;
  options.directory = dir.path();
  options.args = std::move(args);
  return std::make_unique<TerminalSession>(options);
}

// The program with `args` in `dir` after the default settings file has been
// written there, so that no pause comes before the main screen; returns once
// the main screen shows and the output has settled.
inline std::unique_ptr<TerminalSession> start_at_main_screen_in(const ScratchDirectory& dir,
                                                                std::vector<std::string> args) {
  put_file(dir.file("SETTINGS.VFO"), kDefaultBytes);
  auto session = start_program(dir, std::move(args));
  EXPECT_TRUE(session->wait_for_text(kTitle));
  session->settle();
  return session;
}

}  // namespace ddsvfo::e2e

#endif  // DDSVFO_E2E_PROGRAM_START_H_
