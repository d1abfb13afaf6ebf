// SPDX-License-Identifier: GPL-3.0-or-later
// The DDS link over the GPIO and FTDI backends, each over the fake of its
// library calls: the chip model decodes the levels each backend put on its
// SDATA, SCLK and FSYNC pins, with the same assertions as over the printer
// port, and the fakes count the calls the link cost.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <type_traits>
#include <vector>

#include "core/settings.h"
#include "dds/chip_model.h"
#include "dds/dds_link.h"
#include "dds/dds_test_support.h"
#include "dds/line_driver.h"
#include "port/fake_ftdi_calls.h"
#include "port/fake_gpiod_calls.h"
#include "port/port_ftdi.h"
#include "port/port_gpio.h"
#include "port/port_io.h"

namespace ddsvfo {
namespace {

using namespace dds_test;

// The GPIO lines of the default wiring; the pins give their levels as
// bits 0, 1, 2 = SDATA, SCLK, FSYNC after every write.
struct GpioLink {
  FakeGpiodCalls gpiod;
  GpioPort port{gpiod, GpioOptions{}};

  Bytes pins() const {
    Bytes levels;
    for (const auto& set : gpiod.sets) {
      levels.push_back(static_cast<std::uint8_t>(set[0] | set[1] << 1 | set[2] << 2));
    }
    return levels;
  }
  void set_inputs(int sel12, int sel13) { gpiod.inputs = {{23, sel12}, {24, sel13}}; }
  // Bulk sets, or USB transfers, so far.
  long calls() const { return gpiod.set_count + gpiod.get_count; }
};

// An FTDI device wired SDATA D3, SCLK D0, FSYNC D4, SEL12 D1, SEL13 D2, so
// that no signal sits on its printer-port bit.
struct FtdiLink {
  FakeFtdiCalls ftdi;
  FtdiPort port{ftdi, options()};

  static FtdiOptions options() {
    FtdiOptions o;
    o.pins = FtdiPins{3, 0, 4, 1, 2};
    return o;
  }
  Bytes pins() const {
    Bytes levels;
    for (std::uint8_t d : ftdi.all_written()) {
      levels.push_back(static_cast<std::uint8_t>(((d >> 3) & 1) | ((d & 1) << 1) |
                                                 (((d >> 4) & 1) << 2)));
    }
    return levels;
  }
  void set_inputs(int sel12, int sel13) {
    ftdi.pins = static_cast<std::uint8_t>(0xF9 | sel12 << 1 | sel13 << 2);
  }
  long calls() const { return ftdi.transfers; }
};

template <typename Link>
class GpioFtdiLink : public ::testing::Test, protected TestLink {
 protected:
  void SetUp() override { io.attach(&wires.port); }

  // The chip behind the pins. The pins carry latch XOR mask; the inverting
  // buffers that the mask is for undo it.
  ChipModel chip() const {
    ChipModel model;
    model.feed_all(wires.pins(), settings.inversion_mask);
    return model;
  }

  Link wires;
};

using Links = ::testing::Types<GpioLink, FtdiLink>;
struct LinkNames {
  template <typename Link>
  static std::string GetName(int) {
    return std::is_same_v<Link, GpioLink> ? "Gpio" : "Ftdi";
  }
};
TYPED_TEST_SUITE(GpioFtdiLink, Links, LinkNames);

TYPED_TEST(GpioFtdiLink, ChipDecodesStartUpAndLoadsWithSixteenEdgesPerFrame) {
  for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x00}, std::uint8_t{0x5A}}) {
    SCOPED_TRACE(int{mask});
    TypeParam wires;
    TestLink t;
    t.io.attach(&wires.port);
    t.settings.inversion_mask = mask;
    t.link.initialise();
    EXPECT_EQ(t.link.port_problem(), "");
    t.link.load_frequency(kVfoCWord);
    t.link.load_frequency(kVfoDWord);

    ChipModel model;
    model.feed_all(wires.pins(), mask);
    Words expected = kStartUpWords;
    expected.insert(expected.end(), {0x3499, 0x25D3, 0x3665, 0x2701, 0x5800,  //
                                     0x3025, 0x2123, 0x3267, 0x2301, 0x5000});
    EXPECT_EQ(model.words(), expected);
    EXPECT_EQ(model.dropped_frames(), 0);  // every frame had its 16 falling edges
    EXPECT_EQ(model.timing_violations(), 0);
    EXPECT_EQ(model.output_register(), 0);
    EXPECT_EQ(model.output_word(), 0x01672325u);
    EXPECT_EQ(wires.pins().size(), 552u + 500u);  // one pin change per write, none lost
  }
}

TYPED_TEST(GpioFtdiLink, RetuningNeverDisturbsTheRegisterOnTheOutput) {
  this->link.initialise();
  const std::int32_t kWords[] = {kVfoCWord, kVfoDWord, 0, -171'799, 0x7FFFFFFF};
  for (std::int32_t word : kWords) this->link.load_frequency(word);
  expect_output_undisturbed_by_retuning(this->chip(), kWords);
}

TYPED_TEST(GpioFtdiLink, MaskFFPutsTheComplementOfMask0OnThePins) {
  auto run = [](std::uint8_t mask) {
    TypeParam wires;
    TestLink t;
    t.io.attach(&wires.port);
    t.settings.inversion_mask = mask;
    t.link.initialise();
    t.link.load_frequency(kVfoCWord);
    return wires.pins();
  };
  const Bytes inverted = run(0xFF);
  const Bytes straight = run(0x00);
  ASSERT_EQ(inverted.size(), 552u + 250u);
  ASSERT_EQ(straight.size(), inverted.size());
  for (std::size_t i = 0; i < straight.size(); ++i) {
    ASSERT_EQ(inverted[i], (~straight[i]) & 0x07) << "write " << i;
  }
  EXPECT_EQ(straight.back(), 0x06);  // at rest: SCLK and FSYNC high, SDATA low
  EXPECT_EQ(inverted.back(), 0x01);
}

TYPED_TEST(GpioFtdiLink, ExternalSelectorReadsTheTwoInputs) {
  this->link.initialise();
  struct Case {
    int sel12, sel13, vfo;
  } const kCases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.vfo);
    this->wires.set_inputs(c.sel12, c.sel13);
    EXPECT_EQ(this->lines.read_select_pins(), c.vfo);
  }
}

TEST(GpioLinkCalls, EveryWriteIsOneBulkSet) {
  GpioLink wires;
  TestLink t;
  t.io.attach(&wires.port);
  t.link.initialise();
  EXPECT_EQ(wires.calls(), 552);
  t.link.load_frequency(kVfoCWord);
  EXPECT_EQ(wires.calls(), 552 + 250);
}

// What the operator is told at an initialisation: a chip named on the
// command line that is not the header's is warned of at the first; a chip
// removed during a load is reported by the next one, which opens it again
// once it is back.
TEST(GpioLinkCalls, InitialisationWarnsOfTheWrongChipAndReportsOneThatWentAway) {
  FakeGpiodCalls gpiod;
  gpiod.chips = gpio_layouts::pi5_old_kernel();
  GpioOptions options;
  options.chip = "gpiochip0";
  GpioPort port(gpiod, options);
  TestLink t;
  t.io.attach(&port);
  t.settings = default_settings();
  t.link.initialise();
  EXPECT_EQ(t.link.port_problem(),
            "GPIO chip gpiochip0 [gpio-brcmstb@107d508500] is not the header's, gpiochip4 "
            "[pinctrl-rp1]: its lines reach no header pin (leave out --gpio-chip for the header)");
  t.link.initialise();
  EXPECT_EQ(t.link.port_problem(), "");

  gpiod.answers["set"] = {0, 0, -ENODEV};
  const long sets = gpiod.set_count;
  t.link.load_frequency(kVfoCWord);
  EXPECT_EQ(gpiod.set_count, sets + 3);  // the rest of the load dropped
  EXPECT_EQ(t.io.describe(), "not available: gpiochip0: stopped answering (No such device)");
  const std::vector<GpioChipInfo> chips = gpiod.chips;
  gpiod.chips.clear();
  t.link.initialise();
  EXPECT_EQ(t.link.port_problem(),
            "GPIO chip gpiochip0 not available: No such file or directory (no such GPIO chip: "
            "gpiodetect lists them; choose one with --gpio-chip)");
  gpiod.chips = chips;
  t.link.initialise();
  EXPECT_EQ(t.link.port_problem(), "");
  EXPECT_EQ(t.io.describe(), "gpiochip0 [gpio-brcmstb@107d508500] lines 17,27,22,23,24 (gpio)");
}

TEST(FtdiLinkCalls, OneWriteAndItsReadBackPerLoad) {
  FtdiLink wires;
  TestLink t;
  t.io.attach(&wires.port);
  t.link.initialise();
  EXPECT_EQ(wires.ftdi.calls[3], "baudrate 375000");  // the slow-down's clock
  // 552 bytes: three chunks, each a write and its read-back.
  EXPECT_EQ(wires.calls(), 6);
  for (int load = 1; load <= 3; ++load) {
    t.link.load_frequency(kVfoCWord + load);
    EXPECT_EQ(wires.calls(), 6 + 2 * load);
  }
  // A new slow-down re-initialises: the clock follows, the device stays open.
  t.settings.slowdown = 1000;
  wires.ftdi.calls.clear();
  t.link.initialise();
  EXPECT_EQ(wires.ftdi.calls.front(), "baudrate 34090");
  EXPECT_EQ(wires.calls(), 6 + 6 + 6);
}

}  // namespace
}  // namespace ddsvfo
