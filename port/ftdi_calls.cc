// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/ftdi_calls.h"

#include <ftdi.h>

namespace ddsvfo {

namespace {

// Forwards the FTDI backend's calls to libftdi through one owned context, which is null while no
// device is open. open sets the context up, the settings and transfers need it and answer -1
// without it, and close or destruction frees it. Failed calls leave their text in error_ for
// error_text.
class RealFtdiCalls : public FtdiCalls {
 public:
  ~RealFtdiCalls() override { close(); }

  int open(const std::string& description, int channel) override {
    // Reopening drops the previous device first, so it is gone even when the new open fails.
    close();
    ftdi_ = ftdi_new();  // null when libusb cannot start
    if (!ftdi_) {
      error_ = "cannot start libusb";
      return kFtdiNoUsb;
    }
    // Channel 0 gives INTERFACE_A, 1 the next one; libftdi needs the choice before the device is
    // opened.
    int r = ftdi_set_interface(ftdi_, static_cast<ftdi_interface>(INTERFACE_A + channel));
    if (r >= 0) r = ftdi_usb_open_string(ftdi_, description.c_str());
    if (r < 0) {
      // The text is fetched through the context, so it must be copied before ftdi_free.
      error_ = ftdi_get_error_string(ftdi_);
      ftdi_free(ftdi_);
      ftdi_ = nullptr;
      // libftdi gives -3 both for no such device and for a chip that the
      // kernel's driver keeps in its configuration; only the text differs.
      if (r == -3 && error_ != "device not found") r = kFtdiKernelDriver;
    }
    return r;
  }

  void close() override {
    if (!ftdi_) return;
    ftdi_usb_close(ftdi_);
    ftdi_free(ftdi_);
    ftdi_ = nullptr;
  }

  int set_latency_timer(std::uint8_t milliseconds) override {
    return checked(ftdi_ ? ftdi_set_latency_timer(ftdi_, milliseconds) : -1);
  }
  int set_bitmode(std::uint8_t outputs, std::uint8_t mode) override {
    return checked(ftdi_ ? ftdi_set_bitmode(ftdi_, outputs, mode) : -1);
  }
  int set_baudrate(int rate) override {
    return checked(ftdi_ ? ftdi_set_baudrate(ftdi_, rate) : -1);
  }
  int flush_buffers() override { return checked(ftdi_ ? ftdi_tcioflush(ftdi_) : -1); }
  int write_data(const std::uint8_t* data, int size) override {
    return checked(ftdi_ ? ftdi_write_data(ftdi_, data, size) : -1);
  }
  int read_data(std::uint8_t* data, int size) override {
    return checked(ftdi_ ? ftdi_read_data(ftdi_, data, size) : -1);
  }
  int read_pins(std::uint8_t* pins) override {
    return checked(ftdi_ ? ftdi_read_pins(ftdi_, pins) : -1);
  }

  std::string error_text() override { return error_; }

 private:
  // Success leaves error_ alone, so it keeps the last failure's text.
  int checked(int r) {
    if (r < 0) error_ = ftdi_ ? ftdi_get_error_string(ftdi_) : "USB device unavailable";
    return r;
  }

  ftdi_context* ftdi_ = nullptr;
  std::string error_;
};

}  // namespace

std::unique_ptr<FtdiCalls> make_ftdi_calls() { return std::make_unique<RealFtdiCalls>(); }

bool ftdi_calls_built() { return true; }

}  // namespace ddsvfo
