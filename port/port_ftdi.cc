// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_ftdi.h"

#include <algorithm>
#include <utility>

#include "port/port_messages.h"

namespace ddsvfo {

namespace {

// The read-back of a full chunk takes a few milliseconds; a read that finds
// nothing returns after the latency timer (1 ms). This many empty reads in a
// row mean the chip has stopped clocking.
constexpr int kMaxEmptyReads = 2000;
// Pending bytes beyond this go out without waiting for a flush, so that a
// caller that never flushes cannot grow the buffer without end.
constexpr std::size_t kMaxPending = 4096;

// Turns the result of a failed open into the usual fix. The text starts with a space and stands in
// brackets, so that it can be appended to the library's reason; a code without a known fix adds
// nothing.
std::string open_fix(int code, int channel) {
  switch (code) {
    case -3:
      return " (plug it in, or name another with --ftdi: i:0x0403:0x6010 for an FT2232, 0x6011 "
             "FT4232, 0x6014 FT232H, 0x6015 FT-X)";
    case kFtdiKernelDriver:
      return " (the kernel's ftdi_sio driver holds it: sudo rmmod ftdi_sio, or unbind its "
             "interface in /sys/bus/usb/drivers/ftdi_sio)";
    case -4:
    case -8:
      return " (no permission: join group plugdev, sudo usermod -aG plugdev $USER, and give it "
             "the device with a udev rule)";
    case -5:
      // Channel A is the default, so a missing channel is offered as a cause only for B to D:
      // channel 2 gives "no channel C".
      return channel == 0 ? " (in use by another program)"
                          : std::string(" (in use by another program, or the chip has no channel ") +
                                static_cast<char>('A' + channel) + ")";
    case -11: return " (use i:VID:PID[:INDEX], s:VID:PID:SERIAL or d:BUS/DEVICE)";
    case kFtdiNoUsb: return " (no USB on this machine)";
    default: return "";
  }
}

// `number` must be 0 to 7, as the cast would cut a higher bit to 0. bit(5) is 0x20.
std::uint8_t bit(int number) { return static_cast<std::uint8_t>(1u << number); }

}  // namespace

Status parse_ftdi_pins(std::string_view text, FtdiPins* pins) {
  unsigned n[kLinkSignals];
  // 7 is the highest D bit. On failure `*pins` keeps its old values.
  if (Status status = parse_link_signals(text, 7, "ftdi-pins", n); !status.ok()) return status;
  *pins = FtdiPins{static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                   static_cast<int>(n[3]), static_cast<int>(n[4])};
  return Status::OK();
}

Status parse_ftdi_interface(std::string_view text, int* channel) {
  if (text.size() == 1) {
    // Clearing 0x20 turns 'b' (0x62) into 'B' (0x42). A digit does not slip through: '1' (0x31)
    // becomes 0x11, below 'A'.
    const char c = static_cast<char>(text[0] & ~0x20);  // upper case
    if (c >= 'A' && c <= 'D') {
      *channel = c - 'A';
      return Status::OK();
    }
  }
  return Status::InvalidArgument("--ftdi-interface wants A, B, C or D");
}

// Rounds down: 37,500,000 / 1100 is 34,090 at slow-down 1000. The divisor is at least 100, and as
// an int it holds 65,635 without overflow.
int ftdi_bitbang_rate(std::uint16_t slowdown) { return 37'500'000 / (100 + int{slowdown}); }

// The library is checked before the options, so without it even a bad pin list gets the build's
// reason. `*backend` is set last and stays untouched on each failure; an option not given keeps
// its default from FtdiOptions.
Status make_ftdi_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend) {
  std::unique_ptr<FtdiCalls> ftdi = make_ftdi_calls();
  if (!ftdi) {
    return Status::NotSupported("--port=ftdi", "this ddsvfo was built without libftdi1 (install "
                                               "libftdi1-dev and build again)");
  }
  FtdiOptions options;
  if (const std::string description = port_backend_value(values, "ftdi"); !description.empty()) {
    options.description = description;
  }
  if (const std::string channel = port_backend_value(values, "ftdi-interface");
      !channel.empty()) {
    if (Status status = parse_ftdi_interface(channel, &options.channel); !status.ok()) {
      return status;
    }
  }
  if (const std::string pins = port_backend_value(values, "ftdi-pins"); !pins.empty()) {
    if (Status status = parse_ftdi_pins(pins, &options.pins); !status.ok()) return status;
  }
  *backend =
      std::make_unique<WithOwnCalls<FtdiPort, FtdiCalls>>(std::move(ftdi), std::move(options));
  return Status::OK();
}

// outputs_mask_ is computed from options_, which is declared before it and so is ready by then.
// The default pins give 0x07.
FtdiPort::FtdiPort(FtdiCalls& ftdi, FtdiOptions options)
    : ftdi_(ftdi),
      options_(std::move(options)),
      outputs_mask_(static_cast<std::uint8_t>(bit(options_.pins.sdata) | bit(options_.pins.sclk) |
                                              bit(options_.pins.fsync))) {}

// The flush comes first because close_device drops what is pending. If the flush already closed
// the device, it is not closed twice.
FtdiPort::~FtdiPort() {
  flush();
  close_device("closed");
}

Status FtdiPort::select_port(const PrinterPort&) {
  // Pending bytes leave at the clock they were written for. A device that fails here is closed, so
  // the tests of open_ below see its real state.
  flush();
  const int rate = ftdi_bitbang_rate(slowdown_);
  if (open_ && rate == rate_) return Status::OK();
  if (open_) {
    if (ftdi_.set_baudrate(rate) >= 0) {
      rate_ = rate;
      return Status::OK();
    }
    close_device("stopped answering");  // gone since the last load: open it afresh
  }
  std::string fix;
  if (open_device(&fix)) return Status::OK();
  // Fetched before the close, so that it is the reason of the call that failed.
  const std::string reason = ftdi_.error_text();
  close_device(reason);
  return Status::IOError(device_unavailable("FTDI " + device(), reason + fix));
}

std::string FtdiPort::device() const {
  if (options_.channel == 0) return options_.description;
  return options_.description + " channel " + static_cast<char>('A' + options_.channel);
}

std::string FtdiPort::describe() const {
  return open_ ? device() + " (ftdi)" : port_not_available(problem_);
}

bool FtdiPort::open_device(std::string* fix) {
  const int r = ftdi_.open(options_.description, options_.channel);
  if (r < 0) {
    *fix = open_fix(r, options_.channel);
    return false;
  }
  // Set before the remaining steps, so that close_device also closes a device whose setup failed
  // halfway.
  open_ = true;
  // The tail of a read-back (under one USB packet) waits for this timer.
  if (ftdi_.set_latency_timer(1) < 0) return false;
  if (ftdi_.set_bitmode(outputs_mask_, kFtdiBitmodeSyncBitbang) < 0) {
    *fix = " (the chip has no synchronous bit-bang: use an FT232R, FT2232, FT4232, FT232H or "
           "FT-X)";
    return false;
  }
  const int rate = ftdi_bitbang_rate(slowdown_);
  if (ftdi_.set_baudrate(rate) < 0) return false;
  // Noted only once the chip has taken it, as select_port skips the call when the rate is
  // unchanged.
  rate_ = rate;
  // Bytes left over from earlier use would otherwise be counted by send() as read-back of the
  // first load.
  return ftdi_.flush_buffers() >= 0;
}

void FtdiPort::close_device(const std::string& problem) {
  problem_ = device() + ": " + problem;
  // Also reached when the open itself failed; then there is nothing to close, only the reason to
  // record.
  if (open_) ftdi_.close();
  open_ = false;
  pending_.clear();
}

void FtdiPort::write_data(std::uint8_t value) {
  if (!open_) return;
  const FtdiPins& p = options_.pins;
  // Data bits 3 to 7 have no pin and are dropped: with the default pins 0xFF becomes 0x07 and 0xF8
  // becomes 0x00.
  std::uint8_t byte = 0;
  if (value & 0x01) byte |= bit(p.sdata);
  if (value & 0x02) byte |= bit(p.sclk);
  if (value & 0x04) byte |= bit(p.fsync);
  pending_.push_back(byte);
  if (pending_.size() >= kMaxPending) flush();
}

std::uint8_t FtdiPort::read_status() {
  if (!open_) return 0xFF;
  flush();
  std::uint8_t pins = 0;
  // open_ is tested again because the flush may just have closed the device.
  if (!open_ || ftdi_.read_pins(&pins) < 0) {
    close_device("stopped answering");
    return 0xFF;
  }
  const FtdiPins& p = options_.pins;
  return status_of_select_pins((pins & bit(p.sel12)) != 0, (pins & bit(p.sel13)) != 0);
}

void FtdiPort::flush() {
  if (!open_) {
    pending_.clear();
    return;
  }
  // Each chunk is written and read back before the next: 552 bytes go as 256, 256 and 40.
  for (std::size_t sent = 0; sent < pending_.size();) {
    const int size = static_cast<int>(std::min<std::size_t>(kFtdiChunk, pending_.size() - sent));
    if (!send(pending_.data() + sent, size)) {
      close_device("stopped answering");  // unplugged or stuck: later writes are dropped
      // close_device has already emptied pending_, so the loop must not go on.
      return;
    }
    sent += static_cast<std::size_t>(size);
  }
  pending_.clear();
}

bool FtdiPort::send(const std::uint8_t* bytes, int size) {
  for (int written = 0; written < size;) {
    const int r = ftdi_.write_data(bytes + written, size - written);
    // A result of 0 has to end the loop too, or it would repeat the same write forever.
    if (r <= 0) return false;  // failed, or timed out with nothing taken
    written += r;
  }
  int got = 0;
  for (int empty = 0; got < size;) {
    // Each part overwrites the start of echo_, as only the number of bytes matters. `size` must
    // not exceed kFtdiChunk, the length of echo_.
    const int r = ftdi_.read_data(echo_.data(), size - got);
    if (r < 0) return false;
    if (r == 0 && ++empty > kMaxEmptyReads) return false;
    // Any data restarts the count, so a slow chip that still clocks is not given up.
    if (r > 0) empty = 0;
    got += r;
  }
  return true;
}

}  // namespace ddsvfo
