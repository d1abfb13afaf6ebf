// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_ftdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/fake_ftdi_calls.h"

namespace ddsvfo {
namespace {

using Calls = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// The opening calls are compared in order: the mode, then the clock, then the buffers emptied.
// "bitmode 07" makes D0, D1 and D2 outputs and leaves the rest as inputs.
TEST(FtdiPort, OpensInSynchronousBitBangAtTheSlowDownsClock) {
  FakeFtdiCalls ftdi;
  FtdiPort port(ftdi, FtdiOptions{});
  port.set_slowdown(1000);
  EXPECT_EQ(port.describe(), "not available: no port selected");
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(ftdi.calls, (Calls{"open i:0x0403:0x6001", "latency 1", "bitmode 07 sync",
                               "baudrate 34090", "flush"}));
  EXPECT_EQ(port.describe(), "i:0x0403:0x6001 (ftdi)");
  ftdi.calls.clear();
  EXPECT_EQ(port.select_port(printer_port(1)).message(), "");  // same device for every port number
  // Makes no call by itself; the selection that follows moves the clock to 37,500,000 / 100 =
  // 375,000.
  port.set_slowdown(0);
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");  // a new slow-down: only the clock changes
  EXPECT_EQ(ftdi.calls, (Calls{"baudrate 375000"}));
}

// Takes in both ends of the 16-bit range and rates that do not divide evenly: 37,500,000 / 101 is
// 371,287.1 and must come out rounded down.
TEST(FtdiPort, SlowDownSetsTheBitBangClockByTheDocumentedRule) {
  struct Case {
    std::uint16_t slowdown;
    int rate;  // 37,500,000 / (100 + slowdown), by hand
  } const kCases[] = {
      {0, 375'000}, {1, 371'287}, {100, 187'500}, {1000, 34'090}, {9900, 3'750}, {65535, 571},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.slowdown);
    EXPECT_EQ(ftdi_bitbang_rate(c.slowdown), c.rate);
  }
}

TEST(FtdiPort, WritesWaitForTheFlushThenGoInOneTransferAndTheirReadBack) {
  FakeFtdiCalls ftdi;
  FtdiPort port(ftdi, FtdiOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ftdi.calls.clear();
  // 250 bytes stay under both the pending limit of 4096 and the chunk of 256, so nothing may go
  // out before the flush, and one write with one read is then enough.
  for (int i = 0; i < 250; ++i) port.write_data(static_cast<std::uint8_t>(i));
  EXPECT_TRUE(ftdi.calls.empty());
  port.flush();
  EXPECT_EQ(ftdi.calls, (Calls{"write 250", "read 250 -> 250"}));
  EXPECT_EQ(ftdi.transfers, 2);
  port.flush();  // nothing pending: no transfer
  EXPECT_EQ(ftdi.transfers, 2);
}

// In the second case SDATA, SCLK and FSYNC sit on D7, D6 and D5, so 0x01 becomes 0x80 and 0xFF
// becomes 0xE0, the same value as the output mask. 0xF8 has none of the three signal bits and must
// give 0x00 for each mapping.
TEST(FtdiPort, DataBitsGoToTheirPinsByTheMapping) {
  struct Case {
    const char* pins;  // SDATA,SCLK,FSYNC,SEL12,SEL13
    Bytes sent;        // for the data bytes 0x01, 0x02, 0x04, 0xFF, 0xF8
    const char* bitmode;
  } const kCases[] = {
      {"0,1,2,5,4", {0x01, 0x02, 0x04, 0x07, 0x00}, "bitmode 07 sync"},
      {"7,6,5,0,1", {0x80, 0x40, 0x20, 0xE0, 0x00}, "bitmode E0 sync"},
      {"3,0,4,1,2", {0x08, 0x01, 0x10, 0x19, 0x00}, "bitmode 19 sync"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pins);
    FakeFtdiCalls ftdi;
    FtdiOptions options;
    const Status parsed = parse_ftdi_pins(c.pins, &options.pins);
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    FtdiPort port(ftdi, options);
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    // The third call of the opening, after the open and the latency timer.
    EXPECT_EQ(ftdi.calls[2], c.bitmode);
    for (std::uint8_t byte : {0x01, 0x02, 0x04, 0xFF, 0xF8}) port.write_data(byte);
    port.flush();
    EXPECT_EQ(ftdi.all_written(), c.sent);
  }
}

// 552 is two full chunks of 256 and a rest of 40. The list also shows that the read-back of a
// chunk is finished before the next one is written.
TEST(FtdiPort, AnInitialisationGoesInChunksThatFitTheChip) {
  FakeFtdiCalls ftdi;
  FtdiPort port(ftdi, FtdiOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ftdi.calls.clear();
  for (int i = 0; i < 552; ++i) port.write_data(0x06);
  port.flush();
  EXPECT_EQ(ftdi.calls, (Calls{"write 256", "read 256 -> 256", "write 256", "read 256 -> 256",
                               "write 40", "read 40 -> 40"}));
}

TEST(FtdiPort, ReadBackThatComesInPartsIsReadToTheEnd) {
  FakeFtdiCalls ftdi;
  // The fake hands over at most 100 bytes a read, so each new request must ask only for what is
  // still missing: 250, then 150, then 50.
  ftdi.read_limit = 100;
  FtdiPort port(ftdi, FtdiOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ftdi.calls.clear();
  for (int i = 0; i < 250; ++i) port.write_data(0x06);
  port.flush();
  EXPECT_EQ(ftdi.calls, (Calls{"write 250", "read 250 -> 100", "read 150 -> 100",
                               "read 50 -> 50"}));
}

// Only D5 and D4 count with the default pins; the other status bits read as 1. Pins 0x20 thus give
// 0xCF + 0x20 = 0xEF, and pins 0x10 give 0xDF. Pins 0xCF, with all but the two inputs high, give
// the same 0xCF as no pins high, so the other pins have no influence.
TEST(FtdiPort, StatusReadsThePinsAtOnceAfterThePendingBytes) {
  struct Case {
    std::uint8_t pins;
    std::uint8_t status;
  } const kCases[] = {{0xFF, 0xFF}, {0x20, 0xEF}, {0x10, 0xDF}, {0x00, 0xCF}, {0x30, 0xFF},
                      {0xCF, 0xCF}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pins);
    FakeFtdiCalls ftdi;
    ftdi.pins = c.pins;
    FtdiPort port(ftdi, FtdiOptions{});
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    port.write_data(0x06);
    ftdi.calls.clear();
    EXPECT_EQ(port.read_status(), c.status);
    // The byte written before the log was cleared goes out here, and the pins are read only after
    // its read-back.
    EXPECT_EQ(ftdi.calls, (Calls{"write 1", "read 1 -> 1", "pins"}));
  }
}

TEST(FtdiPort, UnpluggedMidRunDropsWritesReadsHighAndOpensAgainLater) {
  FakeFtdiCalls ftdi;
  FtdiPort port(ftdi, FtdiOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ftdi.unplugged = true;
  ftdi.calls.clear();
  for (int i = 0; i < 250; ++i) port.write_data(0x06);
  port.flush();
  // The failed write is followed at once by the close; no read-back is tried.
  EXPECT_EQ(ftdi.calls, (Calls{"write 250", "close"}));
  ftdi.calls.clear();
  // The second load meets a closed port: the bytes are dropped as they are written, and neither
  // the flush nor the status read makes a call.
  for (int i = 0; i < 250; ++i) port.write_data(0x06);
  port.flush();
  EXPECT_EQ(port.read_status(), 0xFF);
  EXPECT_TRUE(ftdi.calls.empty());
  EXPECT_EQ(port.describe(), "not available: i:0x0403:0x6001: stopped answering");

  // The next initialisation says so, as for a missing printer port ...
  EXPECT_EQ(port.select_port(printer_port(2)).message(),
            "FTDI i:0x0403:0x6001 not available: device not found (plug it in, or name another "
            "with --ftdi: i:0x0403:0x6010 for an FT2232, 0x6011 FT4232, 0x6014 FT232H, 0x6015 "
            "FT-X)");
  // The failed selection replaces the earlier "stopped answering" with its own reason, and the fix
  // stays out of the screen's line.
  EXPECT_EQ(port.describe(), "not available: i:0x0403:0x6001: device not found");
  // ... and finds the device once it is back.
  ftdi.unplugged = false;
  ftdi.calls.clear();
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  // The device was closed, so the selection has to go through the whole opening and not just set
  // the clock.
  EXPECT_EQ(ftdi.calls.front(), "open i:0x0403:0x6001");
  EXPECT_TRUE(ftdi.is_open);
  EXPECT_EQ(port.describe(), "i:0x0403:0x6001 (ftdi)");
}

// The two failures strike at different places. A failed "read" closes the device in flush, so
// read_status then returns 0xFF without a call; a failed "pins" lets the flush succeed and closes
// the device in read_status itself. Both must end with the close as the last call.
TEST(FtdiPort, ReadBackFailureOrStatusFailureCountsAsUnplugged) {
  for (const char* operation : {"read", "pins"}) {
    SCOPED_TRACE(operation);
    FakeFtdiCalls ftdi;
    ftdi.answers[operation] = {-1};
    FtdiPort port(ftdi, FtdiOptions{});
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    port.write_data(0x06);
    port.flush();
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_FALSE(ftdi.is_open);
    EXPECT_EQ(ftdi.calls.back(), "close");
  }
}

// A failed open leaves nothing to close, whereas a failed bitmode or baudrate comes when the
// device is already open and must be closed again. The baudrate case has no fix, so its message
// ends with the library's reason.
TEST(FtdiPort, OpenFailuresNameTheDeviceTheReasonAndTheFix) {
  struct Case {
    const char* operation;
    int answer;
    const char* message;
    const char* described;  // on the main screen: the reason without the fix
  } const kCases[] = {
      {"open", -3,
       "FTDI i:0x0403:0x6001 not available: device not found (plug it in, or name another with "
       "--ftdi: i:0x0403:0x6010 for an FT2232, 0x6011 FT4232, 0x6014 FT232H, 0x6015 FT-X)",
       "not available: i:0x0403:0x6001: device not found"},
      {"open", -4,
       "FTDI i:0x0403:0x6001 not available: usb_open() failed (no permission: join group "
       "plugdev, sudo usermod -aG plugdev $USER, and give it the device with a udev rule)",
       "not available: i:0x0403:0x6001: usb_open() failed"},
      {"bitmode", -1,
       "FTDI i:0x0403:0x6001 not available: unable to enter bitbang mode. Perhaps not a BM type "
       "chip? (the chip has no synchronous bit-bang: use an FT232R, FT2232, FT4232, FT232H or "
       "FT-X)",
       "not available: i:0x0403:0x6001: unable to enter bitbang mode. Perhaps not a BM type "
       "chip?"},
      {"baudrate", -1, "FTDI i:0x0403:0x6001 not available: Setting new baudrate failed",
       "not available: i:0x0403:0x6001: Setting new baudrate failed"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    FakeFtdiCalls ftdi;
    ftdi.answers[c.operation] = {c.answer};
    FtdiPort port(ftdi, FtdiOptions{});
    EXPECT_EQ(port.select_port(printer_port(2)).message(), c.message);
    EXPECT_EQ(port.describe(), c.described);
    EXPECT_FALSE(ftdi.is_open);
    // Counted after the failed selection, so that an equal count below proves that the write, the
    // flush and the status read left the device alone.
    const std::size_t calls = ftdi.calls.size();
    port.write_data(0xF9);
    port.flush();
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_EQ(ftdi.calls.size(), calls);
  }
}

// libftdi gives -3 both for a device that is not there and for one that
// the kernel's serial driver keeps: the messages say which, and how to free
// it.
TEST(FtdiPort, KernelDriverHoldingTheChipIsToldFromAMissingOne) {
  FakeFtdiCalls ftdi;
  ftdi.driver_holds = true;
  FtdiPort port(ftdi, FtdiOptions{});
  EXPECT_EQ(port.select_port(printer_port(2)).message(),
            "FTDI i:0x0403:0x6001 not available: unable to set usb configuration. Make sure the "
            "default FTDI driver is not in use (the kernel's ftdi_sio driver holds it: sudo rmmod "
            "ftdi_sio, or unbind its interface in /sys/bus/usb/drivers/ftdi_sio)");
  // The same port object is used again: a refused open leaves no state behind that would stop the
  // next selection.
  ftdi.driver_holds = false;
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
}

// --ftdi-interface chooses the channel of an FT2232 or FT4232; the screen
// names it, and a chip without it says so.
TEST(FtdiPort, InterfaceOptionChoosesTheChannel) {
  // `channels` is the number of channels the fake chip has, so C fails on a chip with 2. A is
  // channel 0, which neither the open nor the screen's line names, and "d" shows that lower case
  // is accepted.
  struct Case {
    const char* value;
    int channels;
    const char* opened;
    const char* message;
    const char* described;
  } const kCases[] = {
      {"B", 2, "open i:0x0403:0x6010 B", "", "i:0x0403:0x6010 channel B (ftdi)"},
      {"d", 4, "open i:0x0403:0x6010 D", "", "i:0x0403:0x6010 channel D (ftdi)"},
      {"A", 2, "open i:0x0403:0x6010", "", "i:0x0403:0x6010 (ftdi)"},
      {"C", 2, "open i:0x0403:0x6010 C",
       "FTDI i:0x0403:0x6010 channel C not available: unable to claim usb device. Make sure the "
       "default FTDI driver is not in use (in use by another program, or the chip has no "
       "channel C)",
       "not available: i:0x0403:0x6010 channel C: unable to claim usb device. Make sure the "
       "default FTDI driver is not in use"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    FakeFtdiCalls ftdi;
    ftdi.channels = c.channels;
    FtdiOptions options;
    options.description = "i:0x0403:0x6010";
    const Status parsed = parse_ftdi_interface(c.value, &options.channel);
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    FtdiPort port(ftdi, options);
    EXPECT_EQ(port.select_port(printer_port(2)).message(), c.message);
    EXPECT_EQ(ftdi.calls.front(), c.opened);
    EXPECT_EQ(port.describe(), c.described);
  }
  // "E" is one past the last channel, and "a " begins with a valid letter but is too long.
  for (const char* bad : {"E", "", "AB", "1", "a "}) {
    SCOPED_TRACE(bad);
    int channel = 0;
    EXPECT_EQ(parse_ftdi_interface(bad, &channel).message(), "--ftdi-interface wants A, B, C or D");
  }
}

// The read-back comes in USB packets; while the chip is still clocking the
// bytes out, reads get only the two modem-status bytes (0 bytes of data).
// Those are waited through; a chip that stops clocking altogether is taken
// for gone, as an unplugged one.
TEST(FtdiPort, StatusOnlyReadsAreWaitedThroughButAStuckChipIsGivenUp) {
  FakeFtdiCalls ftdi;
  // Three empty reads come before each part, and a part holds at most 128 bytes, so the 200 bytes
  // arrive as 128 and 72. The request stays the same over the empty reads and shrinks only when
  // data has come.
  ftdi.empty_reads = 3;
  ftdi.read_limit = 128;
  FtdiPort port(ftdi, FtdiOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ftdi.calls.clear();
  for (int i = 0; i < 200; ++i) port.write_data(0x06);
  port.flush();
  EXPECT_EQ(ftdi.calls, (Calls{"write 200", "read 200 -> 0", "read 200 -> 0", "read 200 -> 0",
                               "read 200 -> 128", "read 72 -> 0", "read 72 -> 0", "read 72 -> 0",
                               "read 72 -> 72"}));
  EXPECT_TRUE(port.available());

  // From here on the chip takes the write but gives nothing back, so only the limit on empty reads
  // in a row can end the flush. The limit of 2000 is passed at the 2001st read.
  ftdi.stuck = true;
  ftdi.calls.clear();
  for (int i = 0; i < 200; ++i) port.write_data(0x06);
  port.flush();
  EXPECT_FALSE(port.available());
  EXPECT_EQ(port.describe(), "not available: i:0x0403:0x6001: stopped answering");
  // Ends the test if the list is too short, since a line below counts back from its end.
  ASSERT_GT(ftdi.calls.size(), 3u);
  EXPECT_EQ(ftdi.calls.front(), "write 200");
  EXPECT_EQ(ftdi.calls[ftdi.calls.size() - 2], "read 200 -> 0");
  EXPECT_EQ(ftdi.calls.back(), "close");
  // Some two seconds of empty reads at the latency timer's 1 ms, no more.
  EXPECT_GE(ftdi.calls.size(), 1000u);
  EXPECT_LE(ftdi.calls.size(), 10000u);
}

// A write that the chip takes only in part is completed before the
// read-back; one that times out (libftdi waits 5 s, then fails) gives the
// device up until the next selection, which finds it again.
TEST(FtdiPort, PartialWritesAreCompletedAndATimeoutGivesTheDeviceUp) {
  FakeFtdiCalls ftdi;
  // The fake takes at most 100 bytes a write, so a chunk of 250 needs three writes: 100, 100 and
  // 50.
  ftdi.write_limit = 100;
  FtdiPort port(ftdi, FtdiOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  ftdi.calls.clear();
  Bytes sent;
  for (int i = 0; i < 250; ++i) {
    port.write_data(static_cast<std::uint8_t>(i));
    // With the default pins data bits 0 to 2 keep their places and the others are dropped, so byte
    // i goes out as i & 7.
    sent.push_back(static_cast<std::uint8_t>(i & 7));
  }
  port.flush();
  // The read-back starts only after the last part is written, and covers all 250 bytes in one
  // request.
  EXPECT_EQ(ftdi.calls, (Calls{"write 250 -> 100", "write 150 -> 100", "write 50",
                               "read 250 -> 250"}));
  // Shows that each further write went on where the last one stopped, with no byte lost or sent
  // twice.
  EXPECT_EQ(ftdi.all_written(), sent);
  EXPECT_TRUE(port.available());

  ftdi.answers["write"] = {-1};  // the write timeout
  ftdi.calls.clear();
  port.write_data(0x06);
  port.flush();
  // A failed write is not repeated and not followed by a read; the device is closed straight away.
  EXPECT_EQ(ftdi.calls, (Calls{"write 1", "close"}));
  EXPECT_EQ(port.describe(), "not available: i:0x0403:0x6001: stopped answering");
  EXPECT_EQ(port.read_status(), 0xFF);
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  EXPECT_TRUE(port.available());
}

// In synchronous bit-bang mode the bytes read back are the pins as sampled
// for each byte written (outputs as they were, inputs as driven), not the
// bytes written.
TEST(FakeFtdiCalls, ReadBackIsTheSampledPinsNotAnEcho) {
  FakeFtdiCalls ftdi;
  ftdi.pins = 0x20;  // SEL12 high, SEL13 low, the other inputs low
  ASSERT_EQ(ftdi.open("i:0x0403:0x6001", 0), 0);
  ASSERT_EQ(ftdi.set_bitmode(0x07, kFtdiBitmodeSyncBitbang), 0);
  const Bytes written = {0x07, 0x01, 0xFF, 0x00};
  ASSERT_EQ(ftdi.write_data(written.data(), 4), 4);
  Bytes read(4);
  ASSERT_EQ(ftdi.read_data(read.data(), 4), 4);
  // Each sample is taken before its byte reaches the pins, so the list runs one byte behind. The
  // first is 0x20, the inputs alone; 0x07 then shows as 0x27 and 0x01 as 0x21. 0xFF shows as 0x27,
  // because only the three output bits of the mask are driven.
  EXPECT_EQ(read, (Bytes{0x20, 0x27, 0x21, 0x27}));
  std::uint8_t pins = 0;
  ASSERT_EQ(ftdi.read_pins(&pins), 0);
  // The last byte, 0x00, has no sample of its own but is on the pins by now: the outputs are low
  // and only SEL12 is high.
  EXPECT_EQ(pins, 0x20);
}

TEST(FtdiPort, SendsWhatIsPendingAndClosesWhenItGoes) {
  FakeFtdiCalls ftdi;
  {
    FtdiPort port(ftdi, FtdiOptions{});
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    port.write_data(0x06);
    // The write made no call yet, so what the list holds after the block comes from the destructor
    // alone.
    ftdi.calls.clear();
  }
  // The chip keeps the levels of its last byte: bit-bang mode is not left.
  EXPECT_EQ(ftdi.calls, (Calls{"write 1", "read 1 -> 1", "close"}));
}

// The refused lists are one number short, go past D7, repeat a number, hold a letter or are empty.
// The second accepted list shows that the order is free, as long as the numbers differ.
TEST(FtdiPort, PinsOptionWantsFiveDifferentBitNumbers) {
  struct Case {
    const char* text;
    bool ok;
  } const kCases[] = {
      {"0,1,2,5,4", true},  {"7,6,5,4,3", true}, {"0,1,2,5", false}, {"0,1,2,5,8", false},
      {"0,1,2,5,5", false}, {"0,1,2,5,x", false}, {"", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    FtdiPins pins;
    const Status status = parse_ftdi_pins(c.text, &pins);
    const std::string error = status.message();
    EXPECT_EQ(status.ok(), c.ok) << error;
    if (!c.ok) {
      // Only the start is compared: the reason must name the option, and its further wording is
      // left open.
      EXPECT_EQ(error.rfind("--ftdi-pins", 0), 0u) << error;
    }
  }
}

TEST(FtdiPort, MethodRefusesABadPinListOrAMissingLibrary) {
  // 9 is beyond D7. The test holds in both kinds of build: ftdi_calls_built() picks the reason to
  // expect, and without the library that reason comes first although the pin list is bad too.
  PortBackendValues values{{"ftdi", "i:0x0403:0x6010"}, {"ftdi-pins", "0,1,2,3,9"}};
  std::unique_ptr<PortBackend> port;
  std::string error = make_ftdi_port(values, &port).message();
  // A refusal must leave the caller's pointer as it was.
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(error.rfind(ftdi_calls_built() ? "--ftdi-pins" : "--port=ftdi: this ddsvfo was built "
                                                      "without libftdi1",
                        0),
            0u)
      << error;
  // With the bad list gone the default pins apply, and the backend is made wherever the library is
  // built in. The device itself is opened only by select_port, so none has to be plugged in.
  values.erase("ftdi-pins");
  error = make_ftdi_port(values, &port).message();
  EXPECT_EQ(port != nullptr, ftdi_calls_built()) << error;
}

}  // namespace
}  // namespace ddsvfo
