// SPDX-License-Identifier: GPL-3.0-or-later
// The DDS link over the real simulator and trace backends: what a run with
// --port=sim --trace leaves in its trace, and the selector pins read from the
// simulator's status file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/station.h"
#include "dds/chip_model.h"
#include "dds/dds_link.h"
#include "dds/dds_test_support.h"
#include "dds/line_driver.h"
#include "dds/trace_reader.h"
#include "port/port_backends.h"
#include "port/port_io.h"
#include "port/port_sim.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

using dds_test::Words;
using dds_test::TestLink;

TEST(SimPort, ExternalSelectorFollowsTheFile) {
  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  SimPort port(file);
  TestLink t;
  t.io.attach(&port);
  ASSERT_EQ(t.io.select_port(3).message(), "");
  write_text_file(file, "0x20");
  EXPECT_EQ(t.lines.read_select_pins(), 2);
  write_text_file(file, "0x10");
  EXPECT_EQ(t.lines.read_select_pins(), 1);
}

class SimTraceRun : public ::testing::Test, protected TestLink {
 protected:
  ScratchDirectory scratch_;
};

// A run with --port=sim --trace: start-up, the first pass (VFO A at 0 Hz),
// one step up by 1 Hz, and exit; the chip decodes the trace.
TEST_F(SimTraceRun, DecodesIntoStartUpAndTwoLoads) {
  PortOptions options;
  options.method = find_port_method("sim");
  options.trace_file = scratch_.file("t.txt");
  std::unique_ptr<PortBackend> port;
  const std::string error = make_port_backend(options, &port).message();
  ASSERT_NE(port, nullptr) << error;
  io.attach(port.get());

  std::vector<std::uint8_t> bytes;
  int bad_line = -1;
  link.initialise();
  EXPECT_EQ(link.port_problem(), "");
  ASSERT_TRUE(parse_trace(read_text_file(options.trace_file), &bytes, &bad_line)) << bad_line;
  EXPECT_EQ(bytes.size(), 552u);  // on disk at the end of the initialisation

  link.load_frequency(0);  // VFO A at 0 Hz
  ASSERT_TRUE(parse_trace(read_text_file(options.trace_file), &bytes, &bad_line)) << bad_line;
  EXPECT_EQ(bytes.size(), 552u + 250u);
  link.load_frequency(172);  // 1 Hz: 2^32 / 25e6 = 171.798..., rounded
  io.attach(nullptr);
  port.reset();

  ASSERT_TRUE(parse_trace(read_text_file(options.trace_file), &bytes, &bad_line)) << bad_line;
  ChipModel chip;
  chip.feed_all(bytes, 0xFF);
  EXPECT_EQ(chip.words(), (Words{0xF800, 0xB000, 0xC000, 0x1800, 0x0800, 0x1900, 0x0904,
                                 0x1A00, 0x0A08, 0x1B00, 0x0B0C,                          //
                                 0x3400, 0x2500, 0x3600, 0x2700, 0x5800,                  //
                                 0x30AC, 0x2100, 0x3200, 0x2300, 0x5000}));
  EXPECT_EQ(chip.dropped_frames(), 0);
  EXPECT_EQ(chip.output_register(), 0);
  EXPECT_EQ(chip.output_word(), 172u);
  EXPECT_EQ(bytes.front(), 0xFF);  // latch 0 through the default mask
}

}  // namespace
}  // namespace ddsvfo
