// SPDX-License-Identifier: GPL-3.0-or-later
// The thin layer over libftdi1 (1.5) under the FTDI backend: one device at
// a time, each call forwarded as it is, libftdi's own return codes passed
// back. The backend's logic (what to collect, when to send, which message)
// runs over this interface, so that tests use a fake and need no USB device.
// Each of write_data, read_data and read_pins is one USB transfer for the
// sizes the backend uses (at most one write chunk of libftdi's, 4096 bytes).
#ifndef DDSVFO_PORT_FTDI_CALLS_H_
#define DDSVFO_PORT_FTDI_CALLS_H_

#include <cstdint>
#include <memory>
#include <string>

namespace ddsvfo {

// libftdi's bit modes that the backend uses.
inline constexpr std::uint8_t kFtdiBitmodeSyncBitbang = 0x04;  // BITMODE_SYNCBB

class FtdiCalls {
 public:
  virtual ~FtdiCalls() = default;

  // ftdi_new, ftdi_set_interface (`channel` 0 to 3 for A to D: the
  // channels of an FT2232 or FT4232; A on a chip with one), then
  // ftdi_usb_open_string (d:BUS/DEV, i:VID:PID[:INDEX], s:VID:PID:SERIAL).
  // 0, or libftdi's negative code (-3 no such device, -4 or -8 no
  // permission, -5 claimed elsewhere or no such channel, -11 bad
  // description); kFtdiNoUsb when libusb cannot start, kFtdiKernelDriver
  // for the -3 that means the kernel's driver holds the chip. A failed open
  // leaves nothing open.
  virtual int open(const std::string& description, int channel) = 0;
  // ftdi_usb_close and ftdi_free; nothing when nothing is open. The pins
  // keep their last levels: the chip stays in bit-bang mode.
  virtual void close() = 0;

  // ftdi_set_latency_timer: how long (ms) the chip holds a partly filled
  // packet of read-back bytes. 0 or negative.
  virtual int set_latency_timer(std::uint8_t milliseconds) = 0;
  // ftdi_set_bitmode: `outputs` has a 1 for each D bit that drives its pin.
  virtual int set_bitmode(std::uint8_t outputs, std::uint8_t mode) = 0;
  // ftdi_set_baudrate; in bit-bang mode libftdi turns it into the clock that
  // takes one byte out per period.
  virtual int set_baudrate(int rate) = 0;
  // ftdi_tcioflush: drops what waits in both directions.
  virtual int flush_buffers() = 0;

  // ftdi_write_data: bytes written, possibly fewer than `size`, or negative
  // (-1 also when the chip took nothing for the write timeout, 5 s).
  virtual int write_data(const std::uint8_t* data, int size) = 0;
  // ftdi_read_data: bytes read, or negative. 0 when the USB packet held only
  // the chip's two modem-status bytes, as it does every latency-timer period
  // while the chip has clocked nothing out; a chip that stopped clocking
  // gives 0 for ever. In synchronous bit-bang mode each byte read is the
  // pins as the chip sampled them for one byte written: the outputs' levels
  // then and the inputs, not the byte written.
  virtual int read_data(std::uint8_t* data, int size) = 0;
  // ftdi_read_pins: the levels on D0..D7 now. 0 or negative.
  virtual int read_pins(std::uint8_t* pins) = 0;

  // ftdi_get_error_string of the last failure, e.g. "device not found".
  virtual std::string error_text() = 0;
};

// open's answer when libusb could not start (no USB on this machine).
inline constexpr int kFtdiNoUsb = -100;
// open's answer for libftdi's other -3, "unable to set usb configuration.
// Make sure the default FTDI driver is not in use": the kernel's ftdi_sio
// driver holds the chip, which is there.
inline constexpr int kFtdiKernelDriver = -101;

// The real libftdi1 of this machine, for one backend (it holds the device it
// has open); null when the program was built without it
// (ftdi_calls_missing.cc).
std::unique_ptr<FtdiCalls> make_ftdi_calls();
// Whether make_ftdi_calls gives one.
bool ftdi_calls_built();

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_FTDI_CALLS_H_
