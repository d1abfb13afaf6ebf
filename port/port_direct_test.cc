#include "port/port_direct.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/fake_sys_calls.h"

namespace ddsvfo {
namespace {

using Calls = std::vector<std::string>;

TEST(DirectPort, AsksForTheThreeRegistersThenWritesDataAndReadsStatus) {
  FakeSysCalls sys;
  sys.status = 0x10;
  DirectPort port(sys);
  EXPECT_EQ(port.select_port(0x378), "");
  port.out_byte(0x378, 0xF9);
  port.out_byte(0x37A, 0x00);
  EXPECT_EQ(port.in_byte(0x379), 0x10);
  EXPECT_EQ(sys.calls, (Calls{"ioperm 0x378 3 on", "outb F9 0x378", "inb 0x379"}));
}

TEST(DirectPort, GivesBackThePreviousPortAndItsOwnAtTheEnd) {
  FakeSysCalls sys;
  {
    DirectPort port(sys);
    ASSERT_EQ(port.select_port(0x378), "");
    ASSERT_EQ(port.select_port(0x378), "");
    ASSERT_EQ(port.select_port(0x278), "");
  }
  EXPECT_EQ(sys.calls, (Calls{"ioperm 0x378 3 on", "ioperm 0x378 3 off", "ioperm 0x278 3 on",
                              "ioperm 0x278 3 off"}));
}

TEST(DirectPort, RefusedPermissionNamesTheFixAndDropsAccess) {
  struct Case {
    int error;
    const char* message;
  } const kCases[] = {
      {EPERM,
       "Printer port 2 (0x378) not available: ioperm: Operation not permitted (run as root or "
       "give the program CAP_SYS_RAWIO; under kernel lockdown use --port=ppdev)"},
      {ENOSYS,
       "Printer port 2 (0x378) not available: ioperm: Function not implemented (this kernel has "
       "no ioperm support; use --port=ppdev)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.error);
    FakeSysCalls sys;
    sys.answers["ioperm"] = {-c.error};
    sys.status = 0x00;
    DirectPort port(sys);
    EXPECT_EQ(port.select_port(0x378), c.message);
    port.out_byte(0x378, 0xF9);
    EXPECT_EQ(port.in_byte(0x379), 0xFF);
    EXPECT_EQ(sys.calls, Calls{"ioperm 0x378 3 on"});
  }
}

TEST(DirectPort, PortWithoutAddressIsNeverAskedFor) {
  FakeSysCalls sys;
  DirectPort port(sys);
  EXPECT_NE(port.select_port(0), "");
  port.out_byte(0, 0xF9);
  EXPECT_EQ(port.in_byte(1), 0xFF);
  EXPECT_TRUE(sys.calls.empty());
}

}  // namespace
}  // namespace ddsvfo
