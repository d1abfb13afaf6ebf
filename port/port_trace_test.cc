#include "port/port_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/recording_port.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

// Keeps a pointer to the recorder that the trace owns.
std::unique_ptr<TracePort> open_trace(const std::string& path, RecordingPort** inner) {
  auto recorder = std::make_unique<RecordingPort>();
  *inner = recorder.get();
  std::string error;
  auto trace = TracePort::open(path, std::move(recorder), &error);
  EXPECT_TRUE(trace) << error;
  return trace;
}

TEST(TracePort, WritesOneUpperCaseHexLinePerWriteAtFlush) {
  const ScratchDirectory scratch;
  const std::string path = scratch.file("t.txt");
  RecordingPort* inner = nullptr;
  auto trace = open_trace(path, &inner);
  inner->status = 0x30;
  EXPECT_EQ(trace->select_port(printer_port(2)), "");
  trace->write_data(0xF9);
  trace->write_data(0x0A);
  trace->write_data(0x00);
  EXPECT_EQ(trace->read_status(), 0x30);
  EXPECT_EQ(read_text_file(path), "");  // held in memory until the flush
  trace->flush();
  EXPECT_EQ(read_text_file(path), "F9\n0A\n00\n");
  EXPECT_EQ(inner->data, (std::vector<std::uint8_t>{0xF9, 0x0A, 0x00}));
  EXPECT_EQ(inner->selected, std::vector<std::uint16_t>{0x378});
  EXPECT_EQ(inner->flushes, 1);
}

TEST(TracePort, AppendsToTheFileAndWritesWhatIsLeftWhenItGoes) {
  const ScratchDirectory scratch;
  const std::string path = scratch.file("t.txt");
  write_text_file(path, "FF\n");
  {
    RecordingPort* inner = nullptr;
    auto trace = open_trace(path, &inner);
    trace->write_data(0xC3);
    trace->flush();
    trace->write_data(0x3C);
  }
  EXPECT_EQ(read_text_file(path), "FF\nC3\n3C\n");
}

TEST(TracePort, LongRunsWithoutFlushStillReachTheFile) {
  const ScratchDirectory scratch;
  const std::string path = scratch.file("t.txt");
  RecordingPort* inner = nullptr;
  auto trace = open_trace(path, &inner);
  for (int i = 0; i < 20000; ++i) trace->write_data(0xAB);
  const std::string text = read_text_file(path);
  EXPECT_GT(text.size(), 0u);
  EXPECT_LT(text.size(), 20000u * 3);
  trace.reset();
  EXPECT_EQ(read_text_file(path).size(), 20000u * 3);
}

TEST(TracePort, UnopenableFileIsAnErrorNamingIt) {
  const ScratchDirectory scratch;
  const std::string path = scratch.file("missing/dir/t.txt");
  std::string error;
  EXPECT_EQ(TracePort::open(path, std::make_unique<RecordingPort>(), &error), nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace ddsvfo
