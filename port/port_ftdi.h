// SPDX-License-Identifier: GPL-3.0-or-later
// The DDS link on an FTDI USB chip (FT232R, FT2232, FT4232, FT232H, FT-X)
// in synchronous bit-bang mode through libftdi1, in place of the printer
// port; on the chips with several channels, one of them (A by default). Every port number
// reaches the same device. The D bits of the bit-bang byte by default keep
// the printer port's bit numbers, so a data-register write and a status
// read look the same on both:
//
//   printer-port role          D bit (default)  FT232R pin name   FT2232 pin,
//                                                                 channel A (B)
//   data bit 0, pin 2  SDATA   D0               TXD               ADBUS0 (BDBUS0)
//   data bit 1, pin 3  SCLK    D1               RXD               ADBUS1 (BDBUS1)
//   data bit 2, pin 4  FSYNC   D2               RTS#              ADBUS2 (BDBUS2)
//   status bit 5, pin 12       D5, input        DSR#              ADBUS5 (BDBUS5)
//   status bit 4, pin 13       D4, input        DTR#              ADBUS4 (BDBUS4)
//   ground, pins 18-25         GND              GND               GND
//
// The writes of one initialisation or one frequency load are collected and
// sent at flush (the DDS link flushes at the end of each): one USB write of
// up to 256 bytes, then the read of the bytes the chip takes back in this
// mode, one for each byte it clocked out. The read both keeps the chip's
// read-back buffer from filling (it stops clocking when it is full) and
// makes flush return only when the load is on the pins. A load of 250 bytes
// thus costs one write and one read; an initialisation of 552, three of each.
//
// Slow-down: the bytes leave the chip at its bit-bang clock, not at the
// pace of the host's writes, so the slow-down sets that clock:
//   rate = 37,500,000 / (100 + slowdown), the rate given to ftdi_set_baudrate
// (375,000 at 0, 34,090 at the default 1000, 571 at 65535). The time per
// write thus grows linearly with the slow-down, as on the printer port: at
// slow-down s a write lasts (1 + s/100) times the fastest. The top rate is
// the highest one that libftdi sets exactly on every chip with this mode.
//
// The line driver's delay loop still runs after every write; here it only
// spaces the collecting of the bytes, not their edges on the pins.
//
// A device that goes away (unplugged, or a write that times out, or a chip
// that clocks nothing back) drops the writes and reads 0xFF, as a missing
// printer port does, and the next selection (P key, or a new mask, clock or
// slow-down) tries to open it again.
#ifndef DDSVFO_PORT_PORT_FTDI_H_
#define DDSVFO_PORT_PORT_FTDI_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "port/ftdi_calls.h"
#include "port/port_backends.h"
#include "port/port_io.h"

namespace ddsvfo {

// D bit numbers (0..7) of the five signals, in the order of --ftdi-pins.
struct FtdiPins {
  int sdata = 0;
  int sclk = 1;
  int fsync = 2;
  int sel12 = 5;  // read into status bit 5 (printer-port pin 12)
  int sel13 = 4;  // read into status bit 4 (printer-port pin 13)
};

struct FtdiOptions {
  std::string description = "i:0x0403:0x6001";  // libftdi's form: the first FT232R
  int channel = 0;  // 0 to 3: channel A to D of an FT2232 or FT4232
  FtdiPins pins;
};

// "SDATA,SCLK,FSYNC,SEL12,SEL13" as five different D bit numbers 0..7,
// e.g. "0,1,2,5,4". Fails with a one-line reason.
Status parse_ftdi_pins(std::string_view text, FtdiPins* pins);

// "A", "B", "C" or "D" (either case) as the channel 0 to 3. Fails with a
// one-line reason.
Status parse_ftdi_interface(std::string_view text, int* channel);

// The bit-bang rate for a slow-down count, by the rule above.
int ftdi_bitbang_rate(std::uint16_t slowdown);

// Bytes per USB write: fits the smallest transmit buffer of the chips with
// synchronous bit-bang (the FT232R's 256 bytes), so that a write never
// waits for the read that follows it.
inline constexpr int kFtdiChunk = 256;

// The backend of --port=ftdi over the real libftdi1; its options "ftdi",
// "ftdi-interface" and "ftdi-pins" give the FtdiOptions. Fails with the
// reason for a bad channel or pin list, or when the program was built
// without libftdi1.
Status make_ftdi_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend);

class FtdiPort : public PortBackend {
 public:
  FtdiPort(FtdiCalls& ftdi, FtdiOptions options);
  ~FtdiPort() override;
  FtdiPort(const FtdiPort&) = delete;
  FtdiPort& operator=(const FtdiPort&) = delete;

  // The clock for the next selection.
  void set_slowdown(std::uint16_t count) override { slowdown_ = count; }
  // Opens the device in synchronous bit-bang mode (outputs SDATA, SCLK,
  // FSYNC) at the slow-down's clock; an open device is kept and only its
  // clock follows a new slow-down. Fails with one line for the operator
  // with the usual fix.
  Status select_port(const PrinterPort& port) override;
  // Adds the byte, SDATA, SCLK and FSYNC moved to their D bits, to the
  // pending load; dropped when no device is open.
  void write_data(std::uint8_t value) override;
  // The pins at once (ftdi_read_pins), after any pending bytes went out:
  // 0xCF with bit 5 = SEL12 and bit 4 = SEL13; 0xFF without a device.
  std::uint8_t read_status() override;
  // Sends the pending load and waits for its read-back.
  void flush() override;
  // "i:0x0403:0x6001 (ftdi)", "i:0x0403:0x6010 channel B (ftdi)": the
  // device open; else "not available: " with the device and the reason
  // ("stopped answering" after an unplugging).
  std::string describe() const override;
  bool available() const override { return open_; }

 private:
  // Opens the device and sets it up; false when a call fails, with its
  // reason in error_text() and the usual fix (" (...)" or "") in `fix`.
  [[nodiscard]] bool open_device(std::string* fix);
  // Writes the bytes, the rest again after a partial write, then reads their
  // read-back; false when the chip fails or stops clocking.
  [[nodiscard]] bool send(const std::uint8_t* bytes, int size);
  // "i:0x0403:0x6010" or "i:0x0403:0x6010 channel B".
  std::string device() const;
  // Closes what is open and drops what is pending; `problem` is the reason
  // describe() gives from now on.
  void close_device(const std::string& problem);

  FtdiCalls& ftdi_;
  FtdiOptions options_;
  std::uint8_t outputs_mask_;
  bool open_ = false;
  std::string problem_ = "no port selected";  // why the device is not open
  std::uint16_t slowdown_ = 1000;  // the settings' default until told
  int rate_ = 0;                   // the clock set on the open device
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> echo_ = std::vector<std::uint8_t>(kFtdiChunk);
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_FTDI_H_
