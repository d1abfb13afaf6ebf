// SPDX-License-Identifier: GPL-3.0-or-later
#include "dds/line_driver.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/settings.h"
#include "dds/dds_test_support.h"
#include "port/port_io.h"
#include "port/printer_ports.h"
#include "port/recording_port.h"

namespace ddsvfo {
namespace {

using namespace dds_test;

class LineDriverTest : public ::testing::Test, protected TestLink {
 protected:
  void SetUp() override {
    // The port is attached first, so that the selection below runs against the recorder and not
    // against an empty seam.
    io.attach(&port);
    ASSERT_EQ(io.select_port(2).message(), "");
    lines.count_slowdown_in(&increments);
  }

  RecordingPort port;
  std::uint64_t increments = 0;  // of every slow-down delay since SetUp
};

TEST_F(LineDriverTest, SendsLatchXorMask) {
  struct Case {
    // The byte sent is latch XOR mask: 0x06 with mask 0x05 gives 0x03, so a mask may flip some
    // lines and leave others alone.
    std::uint8_t mask, latch, sent;
  } const kCases[] = {
      {0xFF, 0x06, 0xF9}, {0xFF, 0x00, 0xFF}, {0x00, 0x06, 0x06},
      {0x00, 0x00, 0x00}, {0x05, 0x06, 0x03}, {0xC0, 0x07, 0xC7},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "mask " << int{c.mask} << " latch " << int{c.latch});
    // Drops the bytes of earlier cases, so the comparison below sees this case's single write.
    port.data.clear();
    settings.inversion_mask = c.mask;
    // set_latch changes only the copy and sends nothing; the one byte expected comes from
    // write_latch.
    lines.set_latch(c.latch);
    lines.write_latch();
    EXPECT_EQ(port.data, std::vector<std::uint8_t>{c.sent});
    // Inversion applies to the byte on its way out; a latch stored inverted would corrupt the next
    // set or clear.
    EXPECT_EQ(lines.latch(), c.latch);
  }
}

// Bit 0 is already clear in 0x06, so both calls send 0x06 again, and two delays of 7 add up to 14.
// Skipping unchanged writes would alter the timing on the lines.
TEST_F(LineDriverTest, ClearingAClearBitStillWritesAndWaits) {
  settings.inversion_mask = 0x00;
  settings.slowdown = 7;
  lines.set_latch(0x06);
  lines.clear_lines(kSdata);
  lines.clear_lines(kSdata);
  EXPECT_EQ(port.data, (std::vector<std::uint8_t>{0x06, 0x06}));
  EXPECT_EQ(increments, 14u);
}

TEST_F(LineDriverTest, SettingASetBitStillWritesAndWaits) {
  settings.inversion_mask = 0xFF;
  settings.slowdown = 3;
  lines.set_latch(0x04);
  lines.set_lines(kFsync);
  // 0x04 | 0x04 stays 0x04, and 0x04 XOR 0xFF is 0xFB.
  EXPECT_EQ(port.data, std::vector<std::uint8_t>{0xFB});
  EXPECT_EQ(increments, 3u);
}

// Clearing all lines takes the latch from 0xA5 to 0, sent as 0xFF; setting FSYNC then makes it
// 0x04, sent as 0xFB.
TEST_F(LineDriverTest, ClearAllThenFsyncWritesMaskThenFsyncThroughMask) {
  settings.inversion_mask = 0xFF;
  lines.set_latch(0xA5);
  lines.clear_lines(0xFF);
  lines.set_lines(kFsync);
  EXPECT_EQ(lines.latch(), 0x04);
  EXPECT_EQ(port.data, (std::vector<std::uint8_t>{0xFF, 0xFB}));
}

// The latch is 0x02 at both writes, so only the settings differ: 0xFD under mask 0xFF, then 0x02
// under mask 0, with 5 + 11 = 16 increments. A driver that cached either setting would fail here.
TEST_F(LineDriverTest, MaskAndSlowdownCountFromTheNextWrite) {
  settings.inversion_mask = 0xFF;
  settings.slowdown = 5;
  lines.set_lines(kSclk);
  settings.inversion_mask = 0x00;
  settings.slowdown = 11;
  lines.set_lines(kSclk);
  EXPECT_EQ(port.data, (std::vector<std::uint8_t>{0xFD, 0x02}));
  EXPECT_EQ(increments, 16u);
}

TEST(SlowdownDelay, MakesExactlyCountIncrementsAndEnds) {
  struct Case {
    std::uint16_t count;
    std::uint64_t increments;
  } const kCases[] = {{0, 0}, {1, 1}, {1000, 1000}, {65534, 65534}, {65535, 65535}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(slowdown_delay(c.count), c.increments);
  }
}

TEST_F(LineDriverTest, SelectPinsAreStatusBits5And4WithoutMaskOrDelay) {
  struct Case {
    std::uint8_t status;
    int vfo;
  } const kCases[] = {{0x30, 3}, {0x10, 1}, {0x20, 2}, {0xCF, 0}, {0xFF, 3}, {0x00, 0}};
  settings.slowdown = 1000;
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x00}}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << "mask " << int{mask} << " status " << int{c.status});
      settings.inversion_mask = mask;
      lines.set_latch(0x06);
      port.status = c.status;
      // The recorder's read count runs on across the cases, so each case compares with the value
      // just before its own read.
      const int reads = port.status_reads;
      EXPECT_EQ(lines.read_select_pins(), c.vfo);
      EXPECT_EQ(port.status_reads, reads + 1);
      EXPECT_EQ(increments, 0u);
      EXPECT_EQ(lines.latch(), 0x06);
      // The data is not cleared between cases, so a write in any earlier case would show here too.
      EXPECT_TRUE(port.data.empty());
    }
  }
}

TEST_F(LineDriverTest, NothingConnectedReadsVfoD) {
  io.attach(nullptr);  // no port at all: inputs float high
  EXPECT_EQ(lines.read_select_pins(), 3);
}

TEST(PrinterPort, FixedTable) {
  struct Case {
    int number;
    std::uint16_t base;
  } const kCases[] = {{1, 0x278}, {2, 0x378}, {3, 0x3BC}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(printer_port(c.number).number, c.number);
    EXPECT_EQ(printer_port(c.number).address, c.base);
  }
}

}  // namespace
}  // namespace ddsvfo
