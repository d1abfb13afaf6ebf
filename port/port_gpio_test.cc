// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_gpio.h"

#include <poll.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "port/fake_gpiod_calls.h"

namespace ddsvfo {
namespace {

using Calls = std::vector<std::string>;
using Levels = std::vector<int>;

// What the operator reads after a selection: why it failed, or the warning
// about the port it reached ("" for none).
std::string said_after_selecting(GpioPort& port) {
  // The port number is arbitrary, since GpioPort ignores it. The warning is asked for only after a
  // success, in the order its contract expects.
  const Status selected = port.select_port(printer_port(2));
  return selected.ok() ? port.take_warning() : selected.message();
}

TEST(GpioPort, RequestsTheThreeOutputsTogetherThenTheInputsWithPullUps) {
  FakeGpiodCalls gpiod;
  GpioPort port(gpiod, GpioOptions{});
  // Before any selection the reason is the initial value of problem_.
  EXPECT_EQ(port.describe(), "not available: no port selected");
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  // The exact list fixes the order as well as the content: the chips are listed because none was
  // named, the outputs are taken low before the inputs, and the event descriptor is asked of
  // request 1, the inputs.
  EXPECT_EQ(gpiod.calls, (Calls{"list", "open gpiochip0", "request 0 out 17,27,22 levels 0,0,0",
                                "request 0 in pull-up edges 23,24", "events 1"}));
  EXPECT_EQ(port.describe(), "gpiochip0 [pinctrl-bcm2835] lines 17,27,22,23,24 (gpio)");
  EXPECT_EQ(port.select_port(printer_port(1)).message(), "");  // another port number: the same lines, kept
  // Still the five calls of the first selection, so the second one touched neither chip nor lines.
  EXPECT_EQ(gpiod.calls.size(), 5u);
}

// The zero timeout makes poll report the present state without waiting, so a missing event fails
// the test instead of hanging it.
bool readable(int fd) {
  pollfd watch = {fd, POLLIN, 0};
  return poll(&watch, 1, 0) == 1 && (watch.revents & POLLIN) != 0;
}

// The inputs' edges make the change descriptor readable; taking the change
// drains the events, and the read that follows gives the last level of a
// bounce. A chip that reports no edges leaves the inputs to be polled.
TEST(GpioPort, SelectorEdgesAreSignalledAndTheLastLevelRead) {
  FakeGpiodCalls gpiod;
  // Both selector lines start low, which clears status bits 5 and 4 and gives 0xCF below.
  gpiod.inputs = {{23, 0}, {24, 0}};
  GpioPort port(gpiod, GpioOptions{});
  EXPECT_EQ(port.status_change_descriptor(), -1);  // nothing held yet
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  const int fd = port.status_change_descriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(port.read_status(), 0xCF);  // VFO A
  // Reading the levels is no edge, so nothing waits on the descriptor yet.
  EXPECT_FALSE(readable(fd));
  gpiod.set_input(24, 1);  // a bounce of SEL13 ending high
  // Three changes queue three events, but the line ends high. Only the final level may count.
  gpiod.set_input(24, 0);
  gpiod.set_input(24, 1);
  EXPECT_TRUE(readable(fd));
  port.take_status_change();
  // One call must drain all three events, or a caller sleeping on the descriptor would wake again
  // for a change already taken.
  EXPECT_FALSE(readable(fd));
  // SEL13 high sets bit 4: 0xCF becomes 0xDF.
  EXPECT_EQ(port.read_status(), 0xDF);  // VFO B
  EXPECT_EQ(gpiod.calls.back(), "get 1");
  // The drain has to come before the get. In the other order an edge arriving between the two
  // would be thrown away with its level unread.
  EXPECT_EQ(gpiod.calls[gpiod.calls.size() - 2], "drain 1");

  gpiod.answers["drain"] = {-ENODEV};  // the chip went away
  gpiod.set_input(23, 1);
  // A failed drain releases the lines just as a failed get does, so the port becomes unavailable
  // and its descriptor goes back to -1.
  port.take_status_change();
  EXPECT_FALSE(port.available());
  EXPECT_EQ(port.status_change_descriptor(), -1);
  EXPECT_EQ(port.read_status(), 0xFF);

  FakeGpiodCalls no_edges;
  // Scripted results in order of request: the outputs succeed, then both input attempts with edges
  // are refused. The third attempt asks for the pull-up alone and is accepted.
  no_edges.answers["request"] = {0, -ENXIO, -ENXIO};
  GpioPort polled(no_edges, GpioOptions{});
  ASSERT_EQ(polled.select_port(printer_port(2)).message(), "");
  // This request is the last call, so no event descriptor was asked for once edges had been given
  // up.
  EXPECT_EQ(no_edges.calls.back(), "request 0 in pull-up 23,24");
  EXPECT_EQ(polled.status_change_descriptor(), -1);
}

TEST(GpioPort, EveryWriteIsOneBulkSetOfSdataSclkFsync) {
  struct Case {
    std::uint8_t byte;
    // The levels expected from data bits 0, 1 and 2, in that order.
    Levels levels;  // SDATA, SCLK, FSYNC
  } const kCases[] = {
      {0x00, {0, 0, 0}}, {0x01, {1, 0, 0}}, {0x02, {0, 1, 0}}, {0x04, {0, 0, 1}},
      {0x06, {0, 1, 1}}, {0xF9, {1, 0, 0}}, {0xFF, {1, 1, 1}}, {0xF8, {0, 0, 0}},
  };
  FakeGpiodCalls gpiod;
  GpioPort port(gpiod, GpioOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  std::vector<Levels> expected;
  // The cases share one port, so each write must set the three lines in full, whatever the
  // previous one left.
  for (const Case& c : kCases) {
    port.write_data(c.byte);
    expected.push_back(c.levels);
  }
  // Equal writes are not merged: each one must reach the chip, as a write to a printer port's data
  // register would.
  port.write_data(0x06);  // the same levels again: written again
  port.write_data(0x06);
  expected.push_back({0, 1, 1});
  expected.push_back({0, 1, 1});
  EXPECT_EQ(gpiod.sets, expected);
  // Eight cases and two repeats make ten sets. A write split into one set per line would give
  // thirty.
  EXPECT_EQ(gpiod.set_count, static_cast<long>(expected.size()));
  EXPECT_EQ(gpiod.calls.back(), "set 0 0,1,1");
}

TEST(GpioPort, InputsReadIntoStatusBitsFiveAndFour) {
  struct Case {
    // The four combinations: SEL12 carries 0x20 and SEL13 carries 0x10 on top of 0xCF, so SEL12
    // high with SEL13 low reads 0xEF.
    int sel12, sel13;
    std::uint8_t status;
  } const kCases[] = {{1, 1, 0xFF}, {1, 0, 0xEF}, {0, 1, 0xDF}, {0, 0, 0xCF}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.status);
    // A new fake and port for each case, so the counts below start from zero.
    FakeGpiodCalls gpiod;
    gpiod.inputs = {{23, c.sel12}, {24, c.sel13}};
    GpioPort port(gpiod, GpioOptions{});
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    EXPECT_EQ(port.read_status(), c.status);
    EXPECT_EQ(gpiod.calls.back(), "get 1");
    // Both inputs come from a single get, so the two levels belong to the same moment.
    EXPECT_EQ(gpiod.get_count, 1);
  }
  FakeGpiodCalls gpiod;
  gpiod.inputs = {{23, 0}, {24, 0}};
  // Both lines are low, so a successful read would give 0xCF. The 0xFF below can therefore come
  // only from the failed get.
  gpiod.answers["get"] = {-EIO};
  GpioPort port(gpiod, GpioOptions{});
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  EXPECT_EQ(port.read_status(), 0xFF);
}

TEST(GpioPort, ChipAndLinesFromTheOptions) {
  FakeGpiodCalls gpiod;
  // In this layout the header chip is gpiochip4, and gpiochip0 is a different chip.
  gpiod.chips = gpio_layouts::pi5_old_kernel();
  GpioOptions options;
  options.chip = "/dev/gpiochip4";
  // None of these offsets is a default, so a line still taken from the defaults would show in the
  // call list.
  const Status parsed = parse_gpio_lines("5,6,13,19,26", &options.lines);
  ASSERT_TRUE(parsed.ok()) << parsed.message();
  gpiod.inputs = {{19, 1}, {26, 0}};
  GpioPort port(gpiod, options);
  ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
  port.write_data(0x05);
  EXPECT_EQ(port.read_status(), 0xEF);
  // No "list" comes first, because a chip named in the options is opened without looking for the
  // header's.
  EXPECT_EQ(gpiod.calls, (Calls{"open /dev/gpiochip4", "request 0 out 5,6,13 levels 0,0,0",
                                "request 0 in pull-up edges 19,26", "events 1", "set 0 1,0,1",
                                "get 1"}));
}

TEST(GpioPort, KernelWithoutLineBiasGetsPlainInputs) {
  FakeGpiodCalls gpiod;
  // The outputs succeed and the first input request is refused with EINVAL, the answer of a kernel
  // that does not know the bias flag.
  gpiod.answers["request"] = {0, -EINVAL};
  GpioPort port(gpiod, GpioOptions{});
  EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
  // The second attempt drops the pull-up but keeps the edges, so the inputs can still be waited on
  // rather than polled.
  EXPECT_EQ(gpiod.calls, (Calls{"list", "open gpiochip0", "request 0 out 17,27,22 levels 0,0,0",
                                "request 0 in pull-up edges 23,24", "request 0 in edges 23,24",
                                "events 1"}));
}

TEST(GpioPort, FailuresNameTheChipTheReasonAndTheFix) {
  struct Case {
    // The fake call that fails, with its scripted results in order. {0, -EBUSY} for "request" lets
    // the outputs through and refuses the inputs.
    const char* operation;
    std::vector<int> answers;
    int lines;
    const char* message;
    const char* described;  // on the main screen: the reason without the fix
    bool gpio_group = true;  // the machine has a group gpio
  } const kCases[] = {
      {"open", {-ENOENT}, 54,
       "GPIO chip gpiochip0 not available: No such file or directory (no such GPIO chip: "
       "gpiodetect lists them; choose one with --gpio-chip)",
       "not available: gpiochip0: No such file or directory"},
      {"open", {-EACCES}, 54,
       "GPIO chip gpiochip0 not available: Permission denied (join group gpio: sudo usermod -aG "
       "gpio $USER, then log in again)",
       "not available: gpiochip0: Permission denied"},
      {"open", {-EACCES}, 54,
       "GPIO chip gpiochip0 not available: Permission denied (no group gpio here: the ddsvfo "
       "package creates it and gives it the chips; else sudo groupadd --system gpio and the udev "
       "rule in the README)",
       "not available: gpiochip0: Permission denied", false},
      {"request", {-EPERM}, 54,
       "GPIO chip gpiochip0 not available: lines 17,27,22: Operation not permitted (no group "
       "gpio here: the ddsvfo package creates it and gives it the chips; else sudo groupadd "
       "--system gpio and the udev rule in the README)",
       "not available: gpiochip0: lines 17,27,22: Operation not permitted", false},
      {"request", {-EBUSY}, 54,
       "GPIO chip gpiochip0 not available: lines 17,27,22: Device or resource busy (in use by "
       "another program or driver: gpioinfo shows which)",
       "not available: gpiochip0: lines 17,27,22: Device or resource busy"},
      {"request", {0, -EBUSY}, 54,
       "GPIO chip gpiochip0 not available: lines 23,24: Device or resource busy (in use by "
       "another program or driver: gpioinfo shows which)",
       "not available: gpiochip0: lines 23,24: Device or resource busy"},
      {"open", {}, 17,
       "GPIO chip gpiochip0 not available: no line 17 (it has lines 0 to 16; choose others with "
       "--gpio-lines)",
       "not available: gpiochip0: no line 17"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    FakeGpiodCalls gpiod;
    // An empty list scripts nothing, so in the last case the open succeeds and the line count
    // alone causes the failure.
    gpiod.answers[c.operation] = {c.answers.begin(), c.answers.end()};
    gpiod.chips[0].lines = c.lines;
    gpiod.inputs = {{23, 0}, {24, 0}};
    GpioOptions options;
    // Set directly in place of the group lookup in make_gpio_port, so the result does not depend
    // on the machine running the test.
    options.gpio_group = c.gpio_group;
    GpioPort port(gpiod, options);
    EXPECT_EQ(port.select_port(printer_port(2)).message(), c.message);
    EXPECT_EQ(port.describe(), c.described);
    // Whatever was obtained before the failure must be given back: the chip in the request and
    // line-count cases, and the outputs too when the inputs were busy.
    EXPECT_TRUE(gpiod.open_chips.empty());
    EXPECT_TRUE(gpiod.held_requests.empty());
    // The count is taken after the failure, so that the write and read that follow can be shown to
    // make no gpiod call.
    const std::size_t calls = gpiod.calls.size();
    port.write_data(0xF9);  // not available: writes dropped, reads high
    // The inputs were set low, so 0xFF shows that the value does not come from the lines.
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_EQ(gpiod.calls.size(), calls);
  }
}

// --gpio-chip naming a path that is no GPIO chip (a regular file, another
// kind of device) is told so, not that nothing is there.
TEST(GpioPort, APathThatIsNoChipIsSaidToBeNone) {
  // A regular file and a character device of another kind: the two sorts of path that chip_reason
  // tells apart from a missing chip.
  for (const char* path : {"/etc/passwd", "/dev/null"}) {
    SCOPED_TRACE(path);
    FakeGpiodCalls gpiod;
    GpioOptions options;
    options.chip = path;
    GpioPort port(gpiod, options);
    EXPECT_EQ(port.select_port(printer_port(2)).message(),
              std::string("GPIO chip ") + path +
                  " not available: not a GPIO chip (gpiodetect lists the chips; choose one with "
                  "--gpio-chip)");
    // The screen text carries the reason without the hint about gpiodetect.
    EXPECT_EQ(port.describe(), std::string("not available: ") + path + ": not a GPIO chip");
  }
}

TEST(GpioPort, GivesTheLinesBackWhenItGoes) {
  FakeGpiodCalls gpiod;
  {
    GpioPort port(gpiod, GpioOptions{});
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    // Drops the calls of the selection, leaving just those the destructor makes when the scope
    // ends.
    gpiod.calls.clear();
  }
  // The order matters: closing the chip first would free both requests, and releasing them
  // afterwards would use freed memory.
  EXPECT_EQ(gpiod.calls, (Calls{"release 1", "release 0", "close 0"}));
  EXPECT_TRUE(gpiod.open_chips.empty());
  EXPECT_TRUE(gpiod.held_requests.empty());
}

// As gpiod_chip_close, closing a chip frees every request made on it: a use
// of one afterwards, even its release, is a use of freed memory, and fails
// the test that makes it.
TEST(FakeGpiodCalls, CloseChipFreesItsRequestsAsLibgpiodDoes) {
  FakeGpiodCalls gpiod;
  const int chip = gpiod.open_chip("gpiochip0");
  GpioLineRequest outputs;
  outputs.offsets = {17, 27, 22};
  outputs.output = true;
  outputs.levels = {0, 0, 0};
  const int request = gpiod.request_lines(chip, outputs, "test");
  // The checks below need a request that was really held before the chip was closed.
  ASSERT_GE(request, 0);
  gpiod.close_chip(chip);
  EXPECT_TRUE(gpiod.held_requests.empty());
  // EXPECT_NONFATAL_FAILURE wants exactly one failure, the fake's own. The inner comparison must
  // therefore hold, which also fixes -EBADF as the result of the call.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(gpiod.set_levels(request, {1, 1, 1}), -EBADF),
                          "after close_chip freed it");
  std::vector<int> levels;
  EXPECT_NONFATAL_FAILURE((void)gpiod.get_levels(request, &levels), "after close_chip freed it");
  // This is the mistake GpioPort::release would make if it closed the chip before releasing its
  // lines.
  EXPECT_NONFATAL_FAILURE(gpiod.release_lines(request), "after close_chip freed it");
  EXPECT_NONFATAL_FAILURE(gpiod.close_chip(chip), "closed twice");
}

// Without --gpio-chip the header chip is found by its label wherever the
// kernel numbered it; a machine without one gets gpiochip0.
TEST(GpioPort, HeaderChipByDefaultOnEveryLayout) {
  struct Case {
    const char* machine;
    std::vector<GpioChipInfo> chips;
    // The expected open call. It tells which chip was chosen even on the machine where opening it
    // fails.
    const char* opened;
    const char* message;
    const char* described;
  } const kCases[] = {
      {"Pi 5, older kernel", gpio_layouts::pi5_old_kernel(), "open gpiochip4", "",
       "gpiochip4 [pinctrl-rp1] lines 17,27,22,23,24 (gpio)"},
      {"Pi 5", gpio_layouts::pi5(), "open gpiochip0", "",
       "gpiochip0 [pinctrl-rp1] lines 17,27,22,23,24 (gpio)"},
      {"Pi 4", gpio_layouts::pi4(), "open gpiochip0", "",
       "gpiochip0 [pinctrl-bcm2711] lines 17,27,22,23,24 (gpio)"},
      {"Pi 3", gpio_layouts::pi3(), "open gpiochip0", "",
       "gpiochip0 [pinctrl-bcm2835] lines 17,27,22,23,24 (gpio)"},
      {"a board with another chip", {{"gpiochip0", "INT34C6:00", 360}}, "open gpiochip0", "",
       "gpiochip0 [INT34C6:00] lines 17,27,22,23,24 (gpio)"},
      {"a PC without GPIO", {}, "open gpiochip0",
       "GPIO chip gpiochip0 not available: No such file or directory (no such GPIO chip: "
       "gpiodetect lists them; choose one with --gpio-chip)",
       "not available: gpiochip0: No such file or directory"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.machine);
    FakeGpiodCalls gpiod;
    // An empty list leaves nothing to match, so gpiochip0 is still tried and its ENOENT becomes
    // the message.
    gpiod.chips = c.chips;
    GpioPort port(gpiod, GpioOptions{});
    EXPECT_EQ(port.select_port(printer_port(2)).message(), c.message);
    // Call 0 is the listing of the chips, made because the options name none, so the open is call
    // 1.
    EXPECT_EQ(gpiod.calls.at(1), c.opened);
    EXPECT_EQ(port.describe(), c.described);
  }
}

// A chip named on the command line is used as named; one that is not the
// header's, on a machine that has a header chip, gets a warning once.
TEST(GpioPort, ChipThatIsNotTheHeadersIsWarnedOfOnce) {
  struct Case {
    std::vector<GpioChipInfo> chips;
    // The forms a chip may be named in: plain name, label, number and /dev path. The warning
    // depends on the label of the chip reached, not on the form used.
    const char* chip;
    const char* warning;
    const char* described;
  } const kCases[] = {
      {gpio_layouts::pi5_old_kernel(), "gpiochip0",
       "GPIO chip gpiochip0 [gpio-brcmstb@107d508500] is not the header's, gpiochip4 "
       "[pinctrl-rp1]: its lines reach no header pin (leave out --gpio-chip for the header)",
       "gpiochip0 [gpio-brcmstb@107d508500] lines 17,27,22,23,24 (gpio)"},
      {gpio_layouts::pi5_old_kernel(), "pinctrl-rp1", "",
       "gpiochip4 [pinctrl-rp1] lines 17,27,22,23,24 (gpio)"},
      {gpio_layouts::pi5_old_kernel(), "4", "",
       "gpiochip4 [pinctrl-rp1] lines 17,27,22,23,24 (gpio)"},
      {gpio_layouts::pi5(), "/dev/gpiochip0", "",
       "gpiochip0 [pinctrl-rp1] lines 17,27,22,23,24 (gpio)"},
      {{{"gpiochip0", "INT34C6:00", 360}}, "gpiochip0", "",
       "gpiochip0 [INT34C6:00] lines 17,27,22,23,24 (gpio)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.chip);
    FakeGpiodCalls gpiod;
    gpiod.chips = c.chips;
    GpioOptions options;
    options.chip = c.chip;
    GpioPort port(gpiod, options);
    // On the board without a header chip no warning is due, since there is no better chip to point
    // to.
    EXPECT_EQ(said_after_selecting(port), c.warning);
    EXPECT_EQ(port.describe(), c.described);
    // The text of the option goes to the open call unchanged, while describe shows the name the
    // chip gave: "4" is opened, "gpiochip4" is shown.
    EXPECT_EQ(gpiod.calls.front(), std::string("open ") + c.chip);
    // Lost and found again: no second warning.
    gpiod.answers["set"] = {-ENODEV};
    // The scripted failure makes this write release the lines, so the next selection has to open
    // the chip again instead of keeping it.
    port.write_data(0);
    EXPECT_EQ(said_after_selecting(port), "");
    // The chip is held again with the same lines, so the empty warning comes from a successful
    // selection.
    EXPECT_EQ(port.describe(), c.described);
  }
}

// A chip that goes away while the lines are held (a set or a get fails):
// the lines are given back, the screen says so, writes are dropped and the
// inputs read as nothing connected; the next selection opens the chip again,
// or says that it is gone.
TEST(GpioPort, ChipThatStopsAnsweringIsShownAndOpenedAgain) {
  // With "set" the write fails and the read finds no lines. With "get" the write succeeds and the
  // read fails. Both must end in the same state.
  for (const char* operation : {"set", "get"}) {
    SCOPED_TRACE(operation);
    FakeGpiodCalls gpiod;
    gpiod.inputs = {{23, 0}, {24, 0}};
    GpioPort port(gpiod, GpioOptions{});
    ASSERT_EQ(port.select_port(printer_port(2)).message(), "");
    ASSERT_TRUE(port.available());
    gpiod.answers[operation] = {-ENODEV};
    port.write_data(0x07);
    // The inputs are low, so 0xFF here means that the lines were lost, not read.
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_FALSE(port.available());
    EXPECT_EQ(port.describe(), "not available: gpiochip0: stopped answering (No such device)");
    EXPECT_TRUE(gpiod.held_requests.empty());
    EXPECT_TRUE(gpiod.open_chips.empty());
    // From here until the next selection a lost port must leave gpiod alone, as its handles are no
    // longer valid.
    const std::size_t calls = gpiod.calls.size();
    port.write_data(0x07);
    EXPECT_EQ(port.read_status(), 0xFF);
    EXPECT_EQ(gpiod.calls.size(), calls);

    // Kept so that the same chip can come back after the failed selection.
    const std::vector<GpioChipInfo> chips = gpiod.chips;
    gpiod.chips.clear();  // removed
    // The failed selection replaces the "stopped answering" reason with why the chip cannot be
    // opened now.
    EXPECT_EQ(port.select_port(printer_port(2)).message(),
              "GPIO chip gpiochip0 not available: No such file or directory (no such GPIO chip: "
              "gpiodetect lists them; choose one with --gpio-chip)");
    gpiod.chips = chips;  // back
    EXPECT_EQ(port.select_port(printer_port(2)).message(), "");
    EXPECT_TRUE(port.available());
    // The scripted failure was used up by the first loss, so this read gives the real low levels
    // again.
    EXPECT_EQ(port.read_status(), 0xCF);
  }
}

TEST(GpioPort, LinesOptionWantsFiveDifferentNumbers) {
  struct Case {
    const char* text;
    bool ok;
  } const kCases[] = {
      {"17,27,22,23,24", true}, {"0,1,2,3,4", true},  {"17,27,22,23", false},
      {"17,27,22,23,24,25", false}, {"17,27,22,23,23", false}, {"17,27,,23,24", false},
      {"a,b,c,d,e", false},     {"", false},          {"1,2,3,4,99999", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    GpioLines lines;
    const Status status = parse_gpio_lines(c.text, &lines);
    const std::string error = status.message();
    EXPECT_EQ(status.ok(), c.ok) << error;
    if (!c.ok) {
      // rfind from position 0 matches only at the start, so the message must begin with the
      // option's name.
      EXPECT_EQ(error.rfind("--gpio-lines", 0), 0u) << error;
    }
  }
  GpioLines lines;
  ASSERT_TRUE(parse_gpio_lines("5,6,13,19,26", &lines).ok());
  // Five different values, so two fields filled in the wrong order would be noticed.
  EXPECT_EQ(lines.sdata, 5u);
  EXPECT_EQ(lines.sclk, 6u);
  EXPECT_EQ(lines.fsync, 13u);
  EXPECT_EQ(lines.sel12, 19u);
  EXPECT_EQ(lines.sel13, 26u);
}

TEST(GpioPort, MethodRefusesABadLineListOrAMissingLibrary) {
  // Three numbers where five are needed. With libgpiod built in this is the fault reported;
  // without it the missing library is reported first.
  PortBackendValues values{{"gpio-chip", "gpiochip1"}, {"gpio-lines", "17,27,22"}};
  std::unique_ptr<PortBackend> port;
  std::string error = make_gpio_port(values, &port).message();
  // A refusal leaves the caller's pointer as it was, here null.
  EXPECT_EQ(port, nullptr);
  EXPECT_EQ(error.rfind(gpiod_calls_built() ? "--gpio-lines" : "--port=gpio: this ddsvfo was built "
                                                        "without libgpiod",
                        0),
            0u)
      << error;
  // Without the option the default lines apply, so only a missing library can still make the call
  // fail.
  values.erase("gpio-lines");
  error = make_gpio_port(values, &port).message();
  // Making the port opens no chip, so this holds on a machine that has no gpiochip1.
  EXPECT_EQ(port != nullptr, gpiod_calls_built()) << error;
}

}  // namespace
}  // namespace ddsvfo
