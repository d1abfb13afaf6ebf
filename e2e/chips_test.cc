// SPDX-License-Identifier: GPL-3.0-or-later
// The real binary with --chip=NAME on the simulated port: a run of steps,
// VFO switches, a clock change and an output above the ceiling, the
// screen's output and port rows, and what the chip's model decodes from
// the trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dds/ad9833_model.h"
#include "dds/ad9850_model.h"
#include "dds/chip_model.h"
#include "dds/trace_reader.h"
#include "e2e/program_start.h"
#include "e2e/terminal_session.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo::e2e {
namespace {

enum class Family { kAd9832, kAd9833, kAd9850 };

struct ChipRun {
  const char* name;
  const char* label;  // on the output and port rows
  Family family;
};

const ChipRun kRuns[] = {
    {"ad9832", "DDS", Family::kAd9832},      {"ad9835", "AD9835", Family::kAd9832},
    {"ad9833", "AD9833", Family::kAd9833},   {"ad9834", "AD9834", Family::kAd9833},
    {"ad9837", "AD9837", Family::kAd9833},   {"ad9838", "AD9838", Family::kAd9833},
    {"ad9850", "AD9850", Family::kAd9850},   {"ad9851", "AD9851", Family::kAd9850},
    {"ad9851x6", "AD9851 6x", Family::kAd9850},
};

// The tuning words of the run below, by round(f * 2^bits / clock): VFO A at
// 0 Hz (the first pass), 1 Hz after Right, VFO B at 135,700 Hz, VFO A at
// 1 Hz again, and VFO A at 1 Hz at a 20 MHz clock.
//   32 bits at 25 MHz: 0, 172, 23313082, 172; at 20 MHz: 215
//   28 bits at 25 MHz: 0, 11, 1457068, 11;    at 20 MHz: 13
// What each family's model shows of them:
//   AD9832: the output word at each switch of register;
//   AD9833: the output word at each control word that leaves the chip
//           running, so also the start-ups' release of RESET (both
//           registers 0);
//   AD9850: every word moved into the core: the start-ups' power-down clear
//           (0), and at the clock change the one-bit short word of the
//           serial-mode pulses (172 with its bit 0, already 0, sent again).
const std::vector<std::uint32_t> kAd9832Outputs = {0, 172, 23313082, 172, 215};
const std::vector<std::uint32_t> kAd9833Outputs = {0, 0, 11, 1457068, 11, 0, 13};
const std::vector<std::uint32_t> kAd9850Words = {0, 0, 172, 23313082, 172, 172, 0, 215};

std::vector<std::uint32_t> decoded(const ChipRun& run, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint32_t> seen;
  const std::string name = run.name;
  switch (run.family) {
    case Family::kAd9832: {
      ChipModel chip;
      chip.feed_all(bytes, 0xFF);
      EXPECT_TRUE(chip.selsrc());
      EXPECT_TRUE(chip.sleep());
      for (const ChipModel::Step& step : chip.history()) {
        if ((step.word & 0xF7FF) == 0x5000) seen.push_back(step.output_word);
      }
      break;
    }
    case Family::kAd9833: {
      Ad9833Model chip(name == "ad9834" || name == "ad9838");
      chip.feed_all(bytes, 0xFF);
      EXPECT_EQ(chip.dropped_words() + chip.split_pairs() + chip.sclk_low_at_start() +
                    chip.timing_violations(),
                0);
      for (const Ad9833Model::Step& step : chip.history()) {
        if ((step.word >> 14) == 0 && step.running) seen.push_back(step.output_word);
      }
      EXPECT_TRUE(chip.sleep1() && chip.sleep12());
      break;
    }
    case Family::kAd9850: {
      Ad9850Model chip(name != "ad9850");
      chip.feed_all(bytes, 0xFF);
      EXPECT_TRUE(chip.serial_mode());
      EXPECT_EQ(chip.multiplier(), name == "ad9851x6");
      EXPECT_EQ(chip.test_codes(), 0);
      EXPECT_EQ(chip.partial_words(), 1);  // the clock change's serial-mode pulses
      for (std::uint64_t word : chip.words()) {
        // The sleep: the last word again with its power-down bit, W34.
        const std::uint64_t multiplier = chip.multiplier() ? std::uint64_t{1} << 32 : 0;
        if (word == ((std::uint64_t{1} << 34) | multiplier | 215)) continue;
        seen.push_back(static_cast<std::uint32_t>(word));
      }
      EXPECT_TRUE(chip.power_down());
      break;
    }
  }
  return seen;
}

class ChipProgram : public testing::TestWithParam<ChipRun> {
 protected:
  // The run: Right, B, A, the clock to 20 MHz, then VFO A's offset to
  // -20 MHz; the trace's bytes.
  std::vector<std::uint8_t> run(std::vector<std::string> args, const std::string& label) {
    const std::string trace = dir_.file("trace-" + std::to_string(runs_++) + ".txt");
    args.push_back("--trace=" + trace);
    auto session = start_at_main_screen_in(dir_, on_sim_port(args));
    const auto row = [&](int r) { return session->row_text(r).substr(2); };
    const auto padded = [](std::string text) { return text + std::string(78 - text.size(), ' '); };
    const std::string port_row = label == "DDS" ? "simulated" : label + ": simulated";
    EXPECT_EQ(row(21), padded(port_row));
    EXPECT_EQ(row(17), padded(label + " output 0.000000 MHz"));
    session->send(keys::kRight);
    session->settle();
    EXPECT_EQ(row(17), padded(label + " output 0.000001 MHz"));
    session->send("b");
    session->settle();
    EXPECT_EQ(row(17), padded(label + " output 0.135700 MHz"));
    session->send("a");
    session->settle();
    session->send("f");
    EXPECT_TRUE(session->wait_for_text("Enter new DDS clock frequency [MHz]: "));
    session->send("20");
    session->send(keys::kEnter);
    session->settle();
    EXPECT_EQ(session->row_text(12).substr(2, 34), "[F] DDS clock frequency = 20.00000");
    EXPECT_EQ(row(17), padded(label + " output 0.000001 MHz"));
    // An offset of -20 MHz takes VFO A (1 Hz) below -9.999999 MHz, beyond the
    // ceiling the other way: the chip sleeps.
    session->send(keys::kF5);
    EXPECT_TRUE(session->wait_for_text("Enter new offset for VFO A [kHz]: "));
    session->send("-20000");
    session->send(keys::kEnter);
    session->settle();
    EXPECT_EQ(row(17),
              padded(label + " output -19.999999 MHz is below -9.999999 MHz: DDS stopped"));
    session->send(keys::kEsc);
    EXPECT_EQ(session->wait_exit(), 0);

    std::vector<std::uint8_t> bytes;
    int bad_line = 0;
    EXPECT_TRUE(parse_trace(read_text_file(trace), &bytes, &bad_line)) << "line " << bad_line;
    return bytes;
  }

  ScratchDirectory dir_;
  int runs_ = 0;
};

TEST_P(ChipProgram, TraceDecodesToTheStartUpAndEveryLoad) {
  const ChipRun& c = GetParam();
  const std::vector<std::uint8_t> bytes = run({std::string("--chip=") + c.name}, c.label);
  const std::vector<std::uint32_t>& expected = c.family == Family::kAd9832   ? kAd9832Outputs
                                               : c.family == Family::kAd9833 ? kAd9833Outputs
                                                                             : kAd9850Words;
  EXPECT_EQ(decoded(c, bytes), expected);
  if (std::string(c.name) == "ad9832") {
    EXPECT_EQ(run({}, "DDS"), bytes);  // the default is the AD9832, byte for byte
  }
}

INSTANTIATE_TEST_SUITE_P(EveryChip, ChipProgram, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<ChipRun>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ddsvfo::e2e
