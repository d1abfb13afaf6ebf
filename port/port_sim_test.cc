#include "port/port_sim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

TEST(StatusText, HexWithPrefixOrDecimalElseNothingConnected) {
  struct Case {
    const char* text;
    std::uint8_t status;
  } const kCases[] = {
      {"0x30", 0x30}, {"48", 0x30},   {" 0x30\n", 0x30}, {"0X1f", 0x1F}, {"255", 0xFF},
      {"0", 0x00},    {"0x00", 0x00}, {"16\r\n", 0x10},  {"256", 0xFF},  {"0x100", 0xFF},
      {"abc", 0xFF},  {"", 0xFF},     {"0x", 0xFF},      {"-1", 0xFF},   {"3 0", 0xFF},
      {"0x3g", 0xFF}, {"1a", 0xFF},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_status_text(c.text), c.status);
  }
}

TEST(SimPort, ReadsTheStatusFileAfreshAtEveryRead) {
  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  SimPort port(file);
  ASSERT_EQ(port.select_port(printer_port(2)), "");
  EXPECT_EQ(port.read_status(), 0xFF);  // no file yet
  write_text_file(file, "0x30\n");
  EXPECT_EQ(port.read_status(), 0x30);
  write_text_file(file, "16");
  EXPECT_EQ(port.read_status(), 0x10);
  write_text_file(file, "junk");
  EXPECT_EQ(port.read_status(), 0xFF);
  std::remove(file.c_str());
  EXPECT_EQ(port.read_status(), 0xFF);
}

TEST(SimPort, WithoutAFileOrBeforeASelectionReadsHigh) {
  SimPort no_file("");
  EXPECT_EQ(no_file.select_port(printer_port(1)), "");
  EXPECT_EQ(no_file.read_status(), 0xFF);

  const ScratchDirectory scratch;
  const std::string file = scratch.file("status");
  write_text_file(file, "0x00");
  SimPort unselected(file);
  EXPECT_EQ(unselected.read_status(), 0xFF);
}

}  // namespace
}  // namespace ddsvfo
