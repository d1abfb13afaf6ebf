// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "base/hex.h"
#include "port/recording_port.h"
#include "testing/scratch_directory.h"
#include "testing/test_files.h"

namespace ddsvfo {
namespace {

// Keeps a pointer to the recorder that the trace owns.
std::unique_ptr<TracePort> open_trace(const std::string& path, RecordingPort** inner) {
  auto recorder = std::make_unique<RecordingPort>();
  *inner = recorder.get();
  std::unique_ptr<TracePort> trace;
  const std::string error = TracePort::open(path, std::move(recorder), &trace).message();
  EXPECT_TRUE(trace) << error;
  return trace;
}

TEST(TracePort, WritesOneUpperCaseHexLinePerWriteAtFlush) {
  const ScratchDirectory scratch;
  const std::string path = scratch.file("t.txt");
  RecordingPort* inner = nullptr;
  auto trace = open_trace(path, &inner);
  inner->status = 0x30;
  EXPECT_EQ(trace->select_port(printer_port(2)).message(), "");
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
  std::unique_ptr<TracePort> trace;
  const std::string error =
      TracePort::open(path, std::make_unique<RecordingPort>(), &trace).message();
  EXPECT_EQ(trace, nullptr);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST(TracePort, FifoThatNoProcessReadsIsRefused) {
  const ScratchDirectory scratch;
  const std::string fifo = scratch.file("t.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::unique_ptr<TracePort> trace;
  const std::string error =
      TracePort::open(fifo, std::make_unique<RecordingPort>(), &trace).message();
  EXPECT_EQ(trace, nullptr);
  EXPECT_EQ(error, "cannot open trace file " + fifo + ": no process reads this FIFO");
}

// Everything the reader of a FIFO takes, after it has stopped reading for
// a while: whole lines only, the first ones in order. What neither the pipe
// nor the trace could hold is dropped and counted, and every write returns
// at once.
TEST(TracePort, ReaderThatStopsReadingCostsLinesNeverAWait) {
  const ScratchDirectory scratch;
  const std::string fifo = scratch.file("t.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RecordingPort* inner = nullptr;
  auto trace = open_trace(fifo, &inner);
  constexpr int kLines = 100000;
  for (int i = 0; i < kLines; ++i) {
    trace->write_data(static_cast<std::uint8_t>(i));
    if (i % 250 == 249) trace->flush();  // a frequency load's worth
  }
  EXPECT_EQ(inner->data.size(), std::size_t{kLines});  // the port got every byte

  const auto drain = [&](std::string* text) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) text->append(buffer, n);
  };
  std::string text;
  drain(&text);
  ASSERT_GT(text.size(), 0u);
  trace->flush();  // the held-back lines, now that the pipe has room
  drain(&text);
  ASSERT_EQ(text.size() % 3, 0u);
  const int written = static_cast<int>(text.size() / 3);
  EXPECT_LT(written, kLines);
  EXPECT_GE(written, static_cast<int>(TracePort::kMaxPendingBytes / 3));
  for (int i = 0; i < written; ++i) {
    ASSERT_EQ(text.substr(static_cast<std::size_t>(i) * 3, 3),
              format_hex(static_cast<std::uint8_t>(i), 2) + "\n")
        << "line " << i;
  }
  EXPECT_EQ(trace->losses(), "trace " + fifo + ": " + std::to_string(kLines - written) + " of " +
                                 std::to_string(kLines) + " lines lost: its reader did not keep up");
  trace.reset();
  ::close(reader);
}

// A reader that takes part of what is held back: the next flush writes what
// fits and keeps the rest, in order, for the one after. Nothing is lost or
// written twice.
TEST(TracePort, HeldBackLinesGoOutInOrderAsTheReaderTakesThem) {
  const ScratchDirectory scratch;
  const std::string fifo = scratch.file("t.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RecordingPort* inner = nullptr;
  auto trace = open_trace(fifo, &inner);
  // More than the pipe holds, less than the pipe and the trace together.
  constexpr int kLines = 30000;
  for (int i = 0; i < kLines; ++i) {
    trace->write_data(static_cast<std::uint8_t>(i));
    if (i % 250 == 249) trace->flush();
  }
  std::string text;
  char buffer[8192];
  ssize_t n = ::read(reader, buffer, sizeof buffer);  // room for a part
  ASSERT_GT(n, 0);
  text.append(buffer, static_cast<std::size_t>(n));
  for (int round = 0; round < 100; ++round) {
    trace->flush();
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ASSERT_EQ(text.size(), std::size_t{kLines} * 3);
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(text.substr(static_cast<std::size_t>(i) * 3, 3),
              format_hex(static_cast<std::uint8_t>(i), 2) + "\n")
        << "line " << i;
  }
  EXPECT_EQ(trace->losses(), "");
  trace.reset();
  ::close(reader);
}

TEST(TracePort, WriteErrorsLoseTheLinesAndSayWhy) {
  {
    RecordingPort* inner = nullptr;
    auto full = open_trace("/dev/full", &inner);
    for (int i = 0; i < 3; ++i) full->write_data(0x55);
    full->flush();
    EXPECT_EQ(full->losses(), "trace /dev/full: 3 of 3 lines lost: No space left on device");
  }
  const ScratchDirectory scratch;
  const std::string fifo = scratch.file("t.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RecordingPort* inner = nullptr;
  auto gone = open_trace(fifo, &inner);
  ::close(reader);
  gone->write_data(0x55);
  // EPIPE, as in the program, which ignores SIGPIPE.
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  gone->flush();
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(gone->losses(), "trace " + fifo + ": 1 of 1 lines lost: its reader has gone");
}

// A trace that never wrote a line (the run ended before its first port
// access) removes the file it created, and only that.
TEST(TracePort, FileItCreatedAndNeverWroteToGoesWithIt) {
  const ScratchDirectory scratch;
  RecordingPort* inner = nullptr;
  open_trace(scratch.file("new.txt"), &inner).reset();
  EXPECT_FALSE(file_bytes(scratch.file("new.txt")));

  write_text_file(scratch.file("old.txt"), "");
  open_trace(scratch.file("old.txt"), &inner).reset();
  EXPECT_EQ(file_bytes(scratch.file("old.txt")), Bytes{});

  auto used = open_trace(scratch.file("used.txt"), &inner);
  used->write_data(0x5A);
  used.reset();
  EXPECT_EQ(read_text_file(scratch.file("used.txt")), "5A\n");
}

}  // namespace
}  // namespace ddsvfo
