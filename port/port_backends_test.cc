#include "port/port_backends.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

TEST(MakePortBackend, UnopenableTraceFileIsAnErrorBeforeAnythingIsWritten) {
  PortOptions options;
  options.method = PortMethod::kSim;
  const ScratchDirectory scratch;
  options.trace_file = scratch.file("no/such/dir/t.txt");
  std::string error;
  EXPECT_EQ(make_port_backend(options, &error), nullptr);
  EXPECT_EQ(error.rfind("cannot open trace file " + options.trace_file + ": ", 0), 0u) << error;
}

TEST(MakePortBackend, SimReadsItsStatusFile) {
  PortOptions options;
  options.method = PortMethod::kSim;
  const ScratchDirectory scratch;
  options.status_file = scratch.file("status");
  write_text_file(options.status_file, "0x20\n");
  std::string error;
  auto port = make_port_backend(options, &error);
  ASSERT_NE(port, nullptr) << error;
  EXPECT_EQ(port->select_port(0x378), "");
  EXPECT_EQ(port->in_byte(0x379), 0x20);
}

}  // namespace
}  // namespace ddsvfo
