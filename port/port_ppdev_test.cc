// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_ppdev.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/fake_sys_calls.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

using Calls = std::vector<std::string>;

// A proc tree as the parport driver lays it out: two on-board ports, a PCIe
// card at 0xD010 and the "default" entry.
class PpdevTest : public ::testing::Test {
 protected:
  // The first number in base-addr is the base in decimal: 888 is 0x378, 632 is 0x278 and 53264 is
  // 0xD010. The default folder has no base-addr, so a lookup has to cope with an entry that lacks
  // one. gtest runs this before each test on a new fixture object, so no test sees another's tree.
  void SetUp() override {
    proc = scratch.path().string();
    const std::string dir = proc + "/sys/dev/parport/";
    write_text_file(dir + "parport0/base-addr", "888\t1912\n");
    write_text_file(dir + "parport1/base-addr", "632\t0\n");
    write_text_file(dir + "parport2/base-addr", "53264\t53256\n");
    write_text_file(dir + "default/timeslice", "200\n");
    write_text_file(dir + "default/spintime", "500\n");
  }

  ScratchDirectory scratch;
  std::string proc;
  // In these tests the first open gives descriptor 3 and the next one 4, even after 3 was closed,
  // so the numbers in the expected lists tell a fresh open from a kept one.
  FakeSysCalls sys;
};

// Only the first number of base-addr may match: base 0 must find nothing although parport1 has 0
// as its second number.
TEST_F(PpdevTest, FindsTheDeviceWhoseBaseAddressMatches) {
  struct Case {
    std::uint16_t base;
    const char* device;
  } const kCases[] = {
      {0x378, "/dev/parport0"}, {0x278, "/dev/parport1"}, {0xD010, "/dev/parport2"},
      {0x3BC, ""},              {0x7BC, ""},              {0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(find_parport_device(proc, c.base), c.device);
  }
  EXPECT_EQ(find_parport_device(proc + "/nowhere", 0x378), "");
}

// The list pins the order as well as the requests. PPEXCL has to come before PPCLAIM, since the
// claim is what acts on it, and the direction and data requests need a claimed port. Direction 0
// makes the host drive the data lines.
TEST_F(PpdevTest, ClaimsExclusivelyDrivesTheDataLinesThenWritesAndReads) {
  PpdevPort port(sys, proc, "");
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  sys.status = 0x30;
  port.write_data(0xF9);
  EXPECT_EQ(port.read_status(), 0x30);
  EXPECT_EQ(sys.calls, (Calls{"open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                              "ioctl 3 PPDATADIR 0", "ioctl 3 PPWDATA F9", "ioctl 3 PPRSTATUS"}));
}

// One answer is queued for PPCLAIM, so the first claim fails and the second succeeds. The
// exclusive request belongs to the descriptor, which is why the retry closes 3 and claims on 4
// without PPEXCL.
TEST_F(PpdevTest, ExclusiveAccessRefusedReopensAndSharesThePort) {
  sys.answers["PPCLAIM"] = {-ENXIO};
  PpdevPort port(sys, proc, "");
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  port.write_data(0x06);
  EXPECT_EQ(sys.calls, (Calls{"open /dev/parport0", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM", "close 3",
                              "open /dev/parport0", "ioctl 4 PPCLAIM", "ioctl 4 PPDATADIR 0",
                              "ioctl 4 PPWDATA 06"}));
}

// Each case makes one step of the selection fail and checks both the full message and the short
// form. ENXIO needs two answers because the claim is tried exclusive and then shared. EBUSY has
// just one: a second try would succeed, so the case also shows that a busy port is not retried.
TEST_F(PpdevTest, FailuresNameThePortTheReasonAndTheFix) {
  struct Case {
    const char* operation;
    std::vector<int> answers;
    int number;
    const char* message;
    const char* shown;  // the short form, on the main screen
  } const kCases[] = {
      {"open", {-EACCES}, 2,
       "Printer port 2 (0x378) not available: /dev/parport0: Permission denied (add yourself to "
       "group lp)",
       "not available: /dev/parport0: Permission denied"},
      {"open", {-ENOENT}, 2,
       "Printer port 2 (0x378) not available: /dev/parport0: No such file or directory (modprobe "
       "ppdev)",
       "not available: /dev/parport0: No such file or directory"},
      {"PPCLAIM", {-ENXIO, -ENXIO}, 1,
       "Printer port 1 (0x278) not available: /dev/parport1: No such device or address (no port "
       "behind it: check the port is enabled)",
       "not available: /dev/parport1: No such device or address"},
      {"PPCLAIM", {-EBUSY}, 2,
       "Printer port 2 (0x378) not available: /dev/parport0: Device or resource busy (busy with "
       "the lp driver: rmmod lp)",
       "not available: /dev/parport0: Device or resource busy"},
      {"PPDATADIR", {-EIO}, 2,
       "Printer port 2 (0x378) not available: /dev/parport0: Input/output error",
       "not available: /dev/parport0: Input/output error"},
      {"open", {}, 3,
       "Printer port 3 (0x3BC) not available: no /dev/parport device at 0x3BC (modprobe ppdev; "
       "check the port is enabled)",
       "not available: no /dev/parport device at 0x3BC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    FakeSysCalls fake;
    // The queue is empty for port 3, whose failure comes from the tree: it has no entry for 0x3BC.
    fake.answers[c.operation] = {c.answers.begin(), c.answers.end()};
    // Zero, so that the 0xFF expected below cannot have come from the fake.
    fake.status = 0x00;
    PpdevPort port(fake, proc, "");
    EXPECT_EQ(port.select_port(printer_port(c.number)).message(), c.message);
    EXPECT_EQ(port.describe(), c.shown);
    // A step that fails after the open, such as PPCLAIM or PPDATADIR, must still give the
    // descriptor back.
    EXPECT_TRUE(fake.open_fds.empty());
    const std::size_t calls = fake.calls.size();
    port.write_data(0xF9);  // no port: writes dropped, reads high
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_EQ(fake.calls.size(), calls);
  }
}

// A device named on the command line that is missing, or that is no
// parallel port, is said to be so; no request reaches another driver.
TEST_F(PpdevTest, NamedDeviceMissingOrNoParallelPortIsSaidToBeSo) {
  const std::string no_port =
      " is no parallel port: printer adapters (USB, /dev/lpN) cannot drive single pins; use a "
      "/dev/parportN";
  // `kind` pairs the file type with the device number. /nonexistent carries major 99, that of
  // parport, so only its stat answer can make it fail. The two printer devices are character
  // devices too, with majors 180 and 6, so a check of the type alone would let them through.
  struct Case {
    const char* device;
    FakeSysCalls::FileKind kind;
    int stat_answer;
    std::string message;
  } const kCases[] = {
      {"/nonexistent", {S_IFCHR, makedev(99, 0)}, -ENOENT,
       "Printer port 2 (0x378) not available: /nonexistent: No such file or directory (the file "
       "that --device names)"},
      {"/dev/usb/lp0", {S_IFCHR, makedev(180, 0)}, 0,
       "Printer port 2 (0x378) not available: /dev/usb/lp0" + no_port},
      {"/dev/lp0", {S_IFCHR, makedev(6, 0)}, 0,
       "Printer port 2 (0x378) not available: /dev/lp0" + no_port},
      {"/etc/passwd", {S_IFREG, 0}, 0, "Printer port 2 (0x378) not available: /etc/passwd" + no_port},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.device);
    FakeSysCalls fake;
    fake.files[c.device] = c.kind;
    fake.answers["stat"] = {c.stat_answer};
    PpdevPort port(fake, proc, c.device);
    EXPECT_EQ(port.select_port(printer_port(2)).message(), c.message);
    // The refusal comes before any open, as opening a device can already have effects in its
    // driver. The stat leaves no entry in this list.
    EXPECT_EQ(fake.calls, Calls{});
  }
}

TEST_F(PpdevTest, ReleasesAndClosesBeforeClaimingAnotherPort) {
  PpdevPort port(sys, proc, "");
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");  // re-initialised on the same port: kept
  sys.calls.clear();
  ASSERT_EQ(port.select_port(printer_port(1)).message(), "");
  // Descriptor 3 shows that the repeated selection above opened nothing new, and its release and
  // close come before the next open.
  EXPECT_EQ(sys.calls, (Calls{"ioctl 3 PPRELEASE", "close 3", "open /dev/parport1",
                              "ioctl 4 PPEXCL", "ioctl 4 PPCLAIM", "ioctl 4 PPDATADIR 0"}));
  sys.calls.clear();
  // The old port is given up even though the new one cannot be had, and nothing is opened in its
  // place.
  EXPECT_NE(port.select_port(printer_port(3)).message(), "");
  EXPECT_EQ(sys.calls, (Calls{"ioctl 4 PPRELEASE", "close 4"}));
}

// What the main screen says follows the port: the device claimed for it, or
// why there is none.
TEST_F(PpdevTest, DescribesTheDeviceOfTheSelectedPort) {
  PpdevPort port(sys, proc, "");
  EXPECT_EQ(port.describe(), "not available: no port selected");
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(port.describe(), "/dev/parport0 (ppdev)");
  ASSERT_NE(port.select_port(printer_port(3)).message(), "");
  EXPECT_EQ(port.describe(), "not available: no /dev/parport device at 0x3BC");
  ASSERT_EQ(port.select_port(printer_port(1)).message(), "");
  EXPECT_EQ(port.describe(), "/dev/parport1 (ppdev)");

  // A named device needs no entry in the tree: port 3 has none, yet its selection succeeds.
  PpdevPort named(sys, proc, "/dev/parport7");
  ASSERT_EQ(named.select_port(printer_port(3)).message(), "");
  EXPECT_EQ(named.describe(), "/dev/parport7 (ppdev)");
}

TEST_F(PpdevTest, ReleasesAndClosesWhenItGoes) {
  {
    PpdevPort port(sys, proc, "");
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    sys.calls.clear();
  }
  EXPECT_EQ(sys.calls, (Calls{"ioctl 3 PPRELEASE", "close 3"}));
  EXPECT_TRUE(sys.open_fds.empty());
}

// A port that goes away while claimed (a PCI card or USB adapter removed,
// parport_pc unloaded: the write or read fails) is given back and shown so;
// writes are then dropped and the status reads as nothing connected, and
// the next selection claims it afresh or says why it cannot.
TEST_F(PpdevTest, PortThatStopsAnsweringIsShownAndClaimedAgain) {
  // With PPWDATA the write fails and the read finds the port already given up; with PPRSTATUS the
  // write passes and the read itself fails. Both must end in the same state.
  for (const char* operation : {"PPWDATA", "PPRSTATUS"}) {
    SCOPED_TRACE(operation);
    FakeSysCalls fake;
    fake.status = 0x30;
    PpdevPort port(fake, proc, "");
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    ASSERT_TRUE(port.available());
    fake.answers[operation] = {-ENODEV};
    port.write_data(0x06);
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_FALSE(port.available());
    EXPECT_EQ(port.describe(), "not available: /dev/parport0: stopped answering (No such device)");
    EXPECT_TRUE(fake.open_fds.empty());
    const std::size_t calls = fake.calls.size();
    port.write_data(0x06);
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_EQ(fake.calls.size(), calls);

    // One failing open is queued: the first selection below uses it up and reports the reason, the
    // second claims the port again.
    fake.answers["open"] = {-ENOENT};
    EXPECT_EQ(port.select_port(printer_port(2)).message(),
              "Printer port 2 (0x378) not available: /dev/parport0: No such file or directory "
              "(modprobe ppdev)");
    EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
    EXPECT_TRUE(port.available());
    EXPECT_EQ(port.read_status(), 0x30);
  }
}

TEST_F(PpdevTest, NamedDeviceServesEveryPortNumber) {
  PpdevPort port(sys, proc, "/dev/parport7");
  EXPECT_EQ(port.select_port(printer_port(3)).message(), "");  // no such base in the tree
  port.write_data(0x5A);
  EXPECT_EQ(port.select_port(printer_port(1)).message(), "");  // same device, not claimed again
  port.write_data(0xA5);
  // One open and one claim, with both writes on descriptor 3: the second selection kept the device
  // although the port number changed.
  EXPECT_EQ(sys.calls, (Calls{"open /dev/parport7", "ioctl 3 PPEXCL", "ioctl 3 PPCLAIM",
                              "ioctl 3 PPDATADIR 0", "ioctl 3 PPWDATA 5A", "ioctl 3 PPWDATA A5"}));
}

}  // namespace
}  // namespace ddsvfo
