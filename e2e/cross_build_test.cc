// SPDX-License-Identifier: GPL-3.0-or-later
// A program built for another machine (aarch64, run under an emulator) against
// the same source built for this one: the same keys, typed into both, must
// leave the same settings file, the same port trace and the same screen, so
// that a file and a chip's tuning words never depend on where the program ran.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dds/trace_reader.h"
#include "e2e/program_start.h"
#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/settings_testdata.h"
#include "testing/test_files.h"

#ifndef DDSVFO_NATIVE_PROGRAM
#error "DDSVFO_NATIVE_PROGRAM must name the program built for this machine"
#endif

namespace ddsvfo::e2e {
namespace {

// Keys, then the prompt they open (empty: the screen just settles). Every real
// the prompts take has no short binary form, so each one rounds: the clock
// re-initialises the chip, multipliers and offsets reach the tuning words of
// the steps after them, and the clamps of both ends are met.
struct Step {
  std::string keys;
  std::string prompt;
};

std::vector<Step> steps() {
  using namespace keys;
  const std::string enter = kEnter;
  return {
      {"f", "Enter new DDS clock frequency [MHz]: "},
      {"24.576" + enter, ""},
      {kF1, "Enter new multiplier for VFO A: "},
      {"3.5" + enter, ""},
      {kF5, "Enter new offset for VFO A [kHz]: "},
      {"455.125" + enter, ""},
      {std::string(kPageUp) + kPageUp + kHome + kShiftRight + kRight + kRight, ""},
      {"b", ""},
      {kF2, "Enter new multiplier for VFO B: "},
      {"0.33" + enter, ""},
      {kF6, "Enter new offset for VFO B [kHz]: "},
      {"10700.0005" + enter, ""},
      {std::string(kEnd) + kInsert + kInsert + kShiftLeft + kLeft, ""},
      {"c", ""},
      {kF3, "Enter new multiplier for VFO C: "},
      {"99.99" + enter, ""},
      {kF7, "Enter new offset for VFO C [kHz]: "},
      {"-999999.999" + enter, ""},
      {std::string(kPageUp) + kDelete, ""},
      {"d", ""},
      {kF8, "Enter new offset for VFO D [kHz]: "},
      {"1000000" + enter, ""},
      {std::string(kPageDown) + kRight, ""},
      {"f", "Enter new DDS clock frequency [MHz]: "},
      {"33.333333333" + enter, ""},
      {std::string(kUp) + kUp + kRight, ""},
  };
}

struct Outcome {
  std::optional<Bytes> settings;
  std::string trace;
  std::string screen;  // before the final Esc
  int status = -1;
};

Outcome type_keys(const std::string& program, const std::filesystem::path& dir) {
  std::filesystem::create_directory(dir);
  put_file((dir / "SETTINGS.VFO").string(), kDefaultBytes);
  TerminalSession::Options options;
  options.program = program;
  options.directory = dir.string();
  options.args = {"--port=sim", "--trace=" + (dir / "trace.txt").string()};
  TerminalSession session(options);
  Outcome outcome;
  if (!session.wait_for_text(kTitle, 10000)) {
    ADD_FAILURE() << "no main screen:\n" << session.screen_text();
    return outcome;
  }
  session.settle();
  // Keys typed ahead wait their turn in the program, so a short pause per step
  // is enough; only a prompt must be open before its value goes in.
  for (const Step& step : steps()) {
    session.send(step.keys);
    if (!step.prompt.empty()) {
      EXPECT_TRUE(session.wait_for_text(step.prompt)) << session.screen_text();
    }
    session.settle(50);
  }
  session.settle();
  outcome.screen = session.screen_text();
  session.send(keys::kEsc);
  outcome.status = session.wait_exit(10000);
  outcome.settings = file_bytes((dir / "SETTINGS.VFO").string());
  outcome.trace = read_text_file((dir / "trace.txt").string());
  return outcome;
}

TEST(CrossBuild, SameKeysLeaveTheSameFileTraceAndScreenAsThisMachinesProgram) {
  ASSERT_TRUE(std::filesystem::exists(DDSVFO_NATIVE_PROGRAM))
      << DDSVFO_NATIVE_PROGRAM << " is missing: build the default preset's ddsvfo first";
  ScratchDirectory scratch;
  const Outcome here = type_keys(DDSVFO_NATIVE_PROGRAM, scratch.path() / "here");
  const Outcome there = type_keys("", scratch.path() / "there");

  // The keys did what they say on this machine's program.
  EXPECT_EQ(here.status, 0);
  ASSERT_TRUE(here.settings.has_value());
  EXPECT_EQ(here.settings->size(), kDefaultBytes.size());
  EXPECT_NE(*here.settings, kDefaultBytes);
  std::vector<std::uint8_t> written;
  int bad_line = 0;
  EXPECT_TRUE(parse_trace(here.trace, &written, &bad_line)) << "line " << bad_line;
  EXPECT_GT(written.size(), 1000u);
  EXPECT_NE(here.screen.find("Multiplier C = 99.99"), std::string::npos) << here.screen;

  EXPECT_EQ(there.status, here.status);
  EXPECT_EQ(there.settings, here.settings);
  EXPECT_TRUE(there.trace == here.trace)
      << "the traces differ (" << there.trace.size() << " and " << here.trace.size()
      << " bytes)";
  EXPECT_EQ(there.screen, here.screen);
}

}  // namespace
}  // namespace ddsvfo::e2e
