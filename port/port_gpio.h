// SPDX-License-Identifier: GPL-3.0-or-later
// The DDS link on the lines of a Linux GPIO chip (a single-board computer's
// header) through libgpiod, in place of the printer port. Every port number
// reaches the same five lines:
//
//   printer-port role          line (default, Raspberry Pi header)
//   data bit 0, pin 2  SDATA   GPIO17, header pin 11   output
//   data bit 1, pin 3  SCLK    GPIO27, header pin 13   output
//   data bit 2, pin 4  FSYNC   GPIO22, header pin 15   output
//   status bit 5, pin 12       GPIO23, header pin 16   input, pull-up
//   status bit 4, pin 13       GPIO24, header pin 18   input, pull-up
//   ground, pins 18-25         header pins 9, 14, 20 or 25
//
// The three outputs are one request, so every data-register write is one
// bulk set (one ioctl) and the three lines change together as on the
// printer port; data bits 3 to 7 have no line. A high line is a 1 bit both
// ways: the inversion mask and the slow-down act as on the printer port.
// On kernels without line bias (before 5.5) the inputs are taken without
// pull-ups, and unconnected inputs may then read anything.
//
// The chip by default is the Raspberry Pi header's, found by its label
// (kHeaderChipLabels), wherever the kernel numbered it: gpiochip4 on a Pi 5
// with an older kernel, whose gpiochip0 is the SoC's own chip with lines of
// the same numbers that reach no header pin; else gpiochip0.
//
// A set or get that fails (the chip went away) releases the lines: later
// writes are dropped, the inputs read as nothing connected, and the next
// selection opens the chip afresh or says why it cannot.
#ifndef DDSVFO_PORT_PORT_GPIO_H_
#define DDSVFO_PORT_PORT_GPIO_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "port/gpiod_calls.h"
#include "port/port_backends.h"
#include "port/port_io.h"

namespace ddsvfo {

// Line offsets on the chip, in the order of --gpio-lines.
struct GpioLines {
  unsigned sdata = 17;
  unsigned sclk = 27;
  unsigned fsync = 22;
  unsigned sel12 = 23;  // read into status bit 5 (printer-port pin 12)
  unsigned sel13 = 24;  // read into status bit 4 (printer-port pin 13)
};

// The labels of the Raspberry Pi header chips: Pi 5, Pi 4 (400, CM4), and
// Pi 1 to 3 and Zero.
inline constexpr const char* kHeaderChipLabels[] = {"pinctrl-rp1", "pinctrl-bcm2711",
                                                    "pinctrl-bcm2835"};

struct GpioOptions {
  std::string chip;  // name, /dev path, label or number; "" for the header chip
  GpioLines lines;
  bool gpio_group = true;  // the machine has a group gpio, for the permission hint
};

// "SDATA,SCLK,FSYNC,SEL12,SEL13" as five different decimal line offsets,
// e.g. "17,27,22,23,24". Fails with a one-line reason.
Status parse_gpio_lines(std::string_view text, GpioLines* lines);

// The backend of --port=gpio over the real libgpiod; its options
// "gpio-chip" and "gpio-lines" give the GpioOptions. Null with the reason in
// `error` for a bad line list, or when the program was built without
// libgpiod.
Status make_gpio_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend);

class GpioPort : public PortBackend {
 public:
  GpioPort(GpiodCalls& gpiod, GpioOptions options);
  ~GpioPort() override;
  GpioPort(const GpioPort&) = delete;
  GpioPort& operator=(const GpioPort&) = delete;

  // Opens the chip and requests the outputs together, all low at first (as
  // a Raspberry Pi's GPIO17, 27 and 22 idle after boot, inputs with
  // pull-downs, so that taking them makes no edge), then the inputs with
  // pull-ups and both edges reported; once, later selections keep them. Fails with one line for the
  // operator with the usual fix.
  Status select_port(const PrinterPort& port) override;
  // After the first success with a chip named by the options that is no
  // header chip, on a machine that has one: a one-line warning saying which
  // chip the header is. "" otherwise, and ever after.
  std::string take_warning() override;
  // One bulk set of SDATA, SCLK, FSYNC from data bits 0, 1, 2; dropped when
  // the lines are not held. A failed set releases them.
  void write_data(std::uint8_t value) override;
  // One bulk get of the inputs: 0xCF with bit 5 = SEL12 and bit 4 = SEL13;
  // 0xFF when the lines are not held. A failed get releases them and reads
  // 0xFF.
  std::uint8_t read_status() override;
  // "gpiochip4 [pinctrl-rp1] lines 17,27,22,23,24 (gpio)": the chip, its
  // label and the five lines held; else "not available: " with the chip and
  // the reason ("gpiochip0: stopped answering (No such device)" after a set
  // or get failed).
  std::string describe() const override;
  bool available() const override { return outputs_ >= 0; }
  // The inputs' edge-event descriptor while the lines are held and the chip
  // reports edges; else -1, and the inputs are polled.
  int status_change_descriptor() override { return inputs_ >= 0 ? events_ : -1; }
  // Drops the edge events waiting, so that the next read_status takes the
  // levels as they are now, the last of a bounce. A failure releases the
  // lines as a failed get does.
  void take_status_change() override;

 private:
  void release();
  // Gives the lines up after a set or get failed with -errno `error`.
  void stopped(int error);
  // The chip to open: the options' one, else the header chip by its label,
  // else gpiochip0.
  std::string chip_to_open();
  // "" or the warning of take_warning for a chip that is no header chip
  // while the machine has one.
  std::string header_warning();
  // Opens the chip and requests the lines; false with the reason and the
  // usual fix (" (...)" or "") when something fails, part of it then held.
  [[nodiscard]] bool open_lines(std::string* reason, std::string* fix);

  GpiodCalls& gpiod_;
  GpioOptions options_;
  GpioChipInfo chip_info_;  // the chip opened, or tried last
  bool warned_ = false;
  int chip_ = -1;
  int outputs_ = -1;
  int inputs_ = -1;
  int events_ = -1;  // the inputs' edge-event descriptor, or -1
  std::string problem_ = "no port selected";  // why the last selection failed
  std::vector<int> levels_ = std::vector<int>(3);
  std::vector<int> read_ = std::vector<int>(2);
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_GPIO_H_
