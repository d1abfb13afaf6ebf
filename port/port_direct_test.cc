// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_direct.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/fake_sys_calls.h"

namespace ddsvfo {
namespace {

using Calls = std::vector<std::string>;

// The fake logs each call as text, so one comparison checks the calls, their arguments and their
// order.
TEST(DirectPort, AsksForTheThreeRegistersThenWritesDataAndReadsStatus) {
  FakeSysCalls sys;
  sys.status = 0x10;
  DirectPort port(sys);
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  port.write_data(0xF9);
  EXPECT_EQ(port.read_status(), 0x10);
  EXPECT_EQ(sys.calls, (Calls{"ioperm 0x378 3 on", "outb F9 0x378", "inb 0x379"}));
}

// Port 2 is selected twice but logged once, since a port already granted is not asked for again.
// Its registers go back before those of port 1 are requested.
TEST(DirectPort, GivesBackThePreviousPortAndItsOwnAtTheEnd) {
  FakeSysCalls sys;
  {
    DirectPort port(sys);
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    ASSERT_EQ(port.select_port(printer_port(1)).message(), "");
  }
  // Compared after the inner block, so that the destructor's own "off" for 0x278 is in the list.
  EXPECT_EQ(sys.calls, (Calls{"ioperm 0x378 3 on", "ioperm 0x378 3 off", "ioperm 0x278 3 on",
                              "ioperm 0x278 3 off"}));
}

TEST(DirectPort, DescribesTheAddressesOfTheSelectedPort) {
  FakeSysCalls sys;
  DirectPort port(sys);
  // Before the first selection the text comes from the initial value of problem_.
  EXPECT_EQ(port.describe(), "not available: no port selected");
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(port.describe(), "I/O ports 0x378 (direct)");
  ASSERT_EQ(port.select_port(printer_port(3)).message(), "");
  EXPECT_EQ(port.describe(), "I/O ports 0x3BC (direct)");
}

// Each refusal is checked in both forms: the message with its fix, and the screen's line without
// it.
TEST(DirectPort, RefusedPermissionNamesTheFixAndDropsAccess) {
  struct Case {
    int error;
    const char* message;
    const char* shown;  // the short form, on the main screen
  } const kCases[] = {
      {EPERM,
       "Printer port 2 (0x378) not available: ioperm: Operation not permitted (run as root or "
       "give the program CAP_SYS_RAWIO; under kernel lockdown use --port=ppdev)",
       "not available: ioperm: Operation not permitted"},
      {ENOSYS,
       "Printer port 2 (0x378) not available: ioperm: Function not implemented (this kernel has "
       "no ioperm support; use --port=ppdev)",
       "not available: ioperm: Function not implemented"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    FakeSysCalls sys;
    sys.answers["ioperm"] = {-c.error};
    // Differs from 0xFF, so a read that reached the fake despite the refusal would show.
    sys.status = 0x00;
    DirectPort port(sys);
    EXPECT_EQ(port.select_port(printer_port(2)).message(), c.message);
    EXPECT_EQ(port.describe(), c.shown);
    port.write_data(0xF9);
    EXPECT_EQ(port.read_status(), 0xFF);
    // The refused ioperm stays the only call: neither the write nor the read got through to the
    // port.
    EXPECT_EQ(sys.calls, Calls{"ioperm 0x378 3 on"});
  }
}

}  // namespace
}  // namespace ddsvfo
