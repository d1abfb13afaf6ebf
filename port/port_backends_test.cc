// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_backends.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

// Builds the sim method's backend through make_port_backend, as the command line would, and drives
// the result through select_port, read_status and describe. Each test fills a PortOptions by hand
// and keeps its files in a scratch directory. A failure shows twice, as a backend pointer that
// stays null and as the reason in the returned Status. The trace file here lies in a directory
// that does not exist, so it cannot be opened.
TEST(MakePortBackend, UnopenableTraceFileIsAnErrorBeforeAnythingIsWritten) {
  PortOptions options;
  options.method = find_port_method("sim");
  const ScratchDirectory scratch;
  options.trace_file = scratch.file("no/such/dir/t.txt");
  std::unique_ptr<PortBackend> port;
  const std::string error = make_port_backend(options, &port).message();
  EXPECT_EQ(port, nullptr);
  // rfind from position 0 matches only at the start, so the system's own reason after the colon is
  // left open.
  EXPECT_EQ(error.rfind("cannot open trace file " + options.trace_file + ": ", 0), 0u) << error;
}

TEST(MakePortBackend, SimReadsItsStatusFile) {
  PortOptions options;
  options.method = find_port_method("sim");
  const ScratchDirectory scratch;
  const std::string status_file = scratch.file("status");
  options.values["status-file"] = status_file;
  // Written before the backend is built, so the test holds whenever the file is first read.
  write_text_file(status_file, "0x20\n");
  std::unique_ptr<PortBackend> port;
  const std::string error = make_port_backend(options, &port).message();
  ASSERT_NE(port, nullptr) << error;
  EXPECT_EQ(port->select_port(printer_port(2)).message(), "");
  EXPECT_EQ(port->read_status(), 0x20);
}

// The main screen's line comes from the backend, through a trace unchanged.
TEST(MakePortBackend, SimDescribesItselfTracedOrNot) {
  const ScratchDirectory scratch;
  for (const std::string trace : {"", "t.txt"}) {
    SCOPED_TRACE(trace);
    PortOptions options;
    options.method = find_port_method("sim");
    if (!trace.empty()) options.trace_file = scratch.file(trace);
    std::unique_ptr<PortBackend> port;
    const std::string error = make_port_backend(options, &port).message();
    ASSERT_NE(port, nullptr) << error;
    EXPECT_EQ(port->select_port(printer_port(1)).message(), "");
    EXPECT_EQ(PortIo(port.get()).describe(), "simulated");
  }
  EXPECT_EQ(PortIo().describe(), "not available: no port backend");
}

}  // namespace
}  // namespace ddsvfo
