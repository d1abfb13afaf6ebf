// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_gpio.h"

#include <grp.h>

#include <cerrno>
#include <utility>

#include "port/port_messages.h"

namespace ddsvfo {

namespace {

// Passed as the consumer with both line requests. gpioinfo shows the consumer of a held line, so
// this is how another program's user finds who has it.
constexpr char kConsumer[] = "ddsvfo";

// Uses the form --gpio-lines takes, commas without spaces, so {17, 27, 22} gives "17,27,22". An
// empty list gives "".
std::string joined(const std::vector<unsigned>& offsets) {
  std::string text;
  for (unsigned offset : offsets) {
    if (!text.empty()) text += ',';
    text += std::to_string(offset);
  }
  return text;
}

// The label must match exactly. A chip that was tried but not opened still has an empty label and
// so is no header chip.
bool is_header_chip(const GpioChipInfo& chip) {
  for (const char* label : kHeaderChipLabels) {
    if (chip.label == label) return true;
  }
  return false;
}

// "gpiochip4 [pinctrl-rp1]", as gpiodetect names a chip.
std::string chip_text(const GpioChipInfo& chip) {
  // A chip without a label is shown by its name alone, without empty brackets.
  return chip.label.empty() ? chip.name : chip.name + " [" + chip.label + "]";
}

// The fix for a chip the user may not open, naming group gpio only where
// it exists (Raspberry Pi OS; plain Debian once the package is installed).
std::string permission_fix(bool gpio_group) {
  return gpio_group ? " (join group gpio: sudo usermod -aG gpio $USER, then log in again)"
                    : " (no group gpio here: the ddsvfo package creates it and gives it the "
                      "chips; else sudo groupadd --system gpio and the udev rule in the README)";
}

// What a failed open of the chip says. libgpiod opens a path it is given
// and then refuses a file that is no character device with ENOTTY (as the
// chip's ioctl would), and a character device of another kind with ENODEV:
// neither is the chip the user meant.
std::string chip_reason(const std::string& name, int error) {
  // ENODEV counts as the wrong kind of file only when the name holds a slash: "/dev/null" then
  // reads "not a GPIO chip", while a bare "gpiochip9" keeps the system's text for ENODEV.
  if (error == ENOTTY || (error == ENODEV && name.find('/') != std::string::npos)) {
    return "not a GPIO chip";
  }
  return errno_text(error);
}

std::string chip_fix(const std::string& name, int error, bool gpio_group) {
  // A reason that differs from the plain errno text means chip_reason found a file that is no
  // chip. This has to come before the switch, where ENODEV would claim that no such chip exists.
  if (chip_reason(name, error) != errno_text(error)) {
    return " (gpiodetect lists the chips; choose one with --gpio-chip)";
  }
  switch (error) {
    case ENOENT:
    case ENODEV: return " (no such GPIO chip: gpiodetect lists them; choose one with --gpio-chip)";
    case EACCES:
    case EPERM: return permission_fix(gpio_group);
    default: return "";
  }
}

// The hint for a refused line request, either outputs or inputs. An errno without a usual remedy
// adds nothing to the reason.
std::string lines_fix(int error, bool gpio_group) {
  switch (error) {
    case EBUSY: return " (in use by another program or driver: gpioinfo shows which)";
    case EACCES:
    case EPERM: return permission_fix(gpio_group);
    default: return "";
  }
}

// getgrnam_r returns 0 for an unknown group too and then leaves found null, hence both tests. A
// failed lookup counts as no group, which changes just the wording of permission_fix.
bool group_exists(const char* name) {
  group entry{};
  group* found = nullptr;
  char buffer[16384];
  return getgrnam_r(name, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr;
}

}  // namespace

// The numbers go into GpioLines by position, so its fields must stay in the order of the option.
// *lines is written only after the whole text has parsed.
Status parse_gpio_lines(std::string_view text, GpioLines* lines) {
  unsigned n[kLinkSignals];
  if (Status status = parse_link_signals(text, 9999, "gpio-lines", n); !status.ok()) return status;
  *lines = GpioLines{n[0], n[1], n[2], n[3], n[4]};
  return Status::OK();
}

// The library is checked before the options, so a build without it says so even when the line list
// is bad too. *backend is set only on success.
Status make_gpio_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend) {
  std::unique_ptr<GpiodCalls> gpiod = make_gpiod_calls();
  if (!gpiod) {
    return Status::NotSupported("--port=gpio", "this ddsvfo was " + gpiod_calls_missing_reason());
  }
  GpioOptions options;
  options.chip = port_backend_value(values, "gpio-chip");
  options.gpio_group = group_exists("gpio");
  // An empty value keeps the default lines of GpioLines.
  if (const std::string lines = port_backend_value(values, "gpio-lines"); !lines.empty()) {
    if (Status status = parse_gpio_lines(lines, &options.lines); !status.ok()) return status;
  }
  *backend =
      std::make_unique<WithOwnCalls<GpioPort, GpiodCalls>>(std::move(gpiod), std::move(options));
  return Status::OK();
}

// Keeps a reference to gpiod, which must outlive the port because the destructor still releases
// lines through it.
GpioPort::GpioPort(GpiodCalls& gpiod, GpioOptions options)
    : gpiod_(gpiod), options_(std::move(options)) {}

GpioPort::~GpioPort() { release(); }

// outputs_ marks the port as held: it is set while the lines are held and -1 otherwise, so a later
// selection returns at once, whatever port number it names.
Status GpioPort::select_port(const PrinterPort&) {
  if (outputs_ >= 0) return Status::OK();
  std::string reason, fix;
  if (open_lines(&reason, &fix)) return Status::OK();
  // open_lines may stop with the chip or the outputs held. Left so, outputs_ would make the next
  // selection succeed without inputs.
  release();
  problem_ = chip_info_.name + ": " + reason;
  return Status::IOError(device_unavailable("GPIO chip " + chip_info_.name, reason + fix));
}

std::string GpioPort::take_warning() { return outputs_ >= 0 ? header_warning() : ""; }

std::string GpioPort::chip_to_open() {
  if (!options_.chip.empty()) return options_.chip;
  // The chips are listed afresh at each opening, so a header chip that comes back under another
  // number is still found. The first match wins.
  for (const GpioChipInfo& chip : gpiod_.list_chips()) {
    if (is_header_chip(chip)) return chip.name;
  }
  return "gpiochip0";
}

std::string GpioPort::header_warning() {
  if (warned_ || options_.chip.empty() || is_header_chip(chip_info_)) return "";
  for (const GpioChipInfo& chip : gpiod_.list_chips()) {
    if (!is_header_chip(chip)) continue;
    // Set only when a warning is really given, and kept through release, so losing and reopening
    // the chip does not repeat it.
    warned_ = true;
    return "GPIO chip " + chip_text(chip_info_) + " is not the header's, " + chip_text(chip) +
           ": its lines reach no header pin (leave out --gpio-chip for the header)";
  }
  return "";
}

std::string GpioPort::describe() const {
  if (outputs_ < 0) return port_not_available(problem_);
  const GpioLines& l = options_.lines;
  return chip_text(chip_info_) + " lines " +
         joined({l.sdata, l.sclk, l.fsync, l.sel12, l.sel13}) + " (gpio)";
}

bool GpioPort::open_lines(std::string* reason, std::string* fix) {
  // The name is filled in before opening so that a failure can be reported with it. After success
  // chip_info replaces it with the chip's own name, label and line count.
  chip_info_ = GpioChipInfo{chip_to_open(), "", 0};
  const int chip = gpiod_.open_chip(chip_info_.name);
  if (chip < 0) {
    *reason = chip_reason(chip_info_.name, -chip);
    *fix = chip_fix(chip_info_.name, -chip, options_.gpio_group);
    return false;
  }
  chip_ = chip;
  chip_info_ = gpiod_.chip_info(chip_);

  const GpioLines& l = options_.lines;
  const int count = chip_info_.lines;
  for (unsigned offset : {l.sdata, l.sclk, l.fsync, l.sel12, l.sel13}) {
    if (offset >= static_cast<unsigned>(count)) {
      *reason = "no line " + std::to_string(offset);
      *fix = " (it has lines 0 to " + std::to_string(count - 1) +
             "; choose others with --gpio-lines)";
      return false;
    }
  }

  GpioLineRequest outputs;
  // This order is shared with levels_ in write_data: the first level drives SDATA, the second
  // SCLK, the third FSYNC.
  outputs.offsets = {l.sdata, l.sclk, l.fsync};
  outputs.output = true;
  outputs.levels = {0, 0, 0};
  const int out = gpiod_.request_lines(chip_, outputs, kConsumer);
  if (out < 0) {
    *reason = "lines " + joined(outputs.offsets) + ": " + errno_text(-out);
    *fix = lines_fix(-out, options_.gpio_group);
    return false;
  }
  // Stored before the inputs are requested, so that release gives the outputs back if the inputs
  // fail.
  outputs_ = out;

  // Both edges of the inputs are reported, so that external selection can
  // sleep until a selector line changes; a kernel older than 5.5 knows no
  // line bias (the inputs then need pull-ups of their own), and a chip that
  // cannot report edges has its inputs polled.
  GpioLineRequest inputs;
  // SEL12 first, SEL13 second: read_status relies on this order.
  inputs.offsets = {l.sel12, l.sel13};
  int in = -EINVAL;
  // From most to least wanted: edges are kept in preference to the pull-up, and plain polled
  // inputs come last.
  for (const auto& [pull_up, edges] : {std::pair{true, true}, std::pair{false, true},
                                      std::pair{true, false}, std::pair{false, false}}) {
    inputs.pull_up = pull_up;
    inputs.edge_events = edges;
    in = gpiod_.request_lines(chip_, inputs, kConsumer);
    // Only errors that can mean an unsupported flag lead to the next combination. EBUSY or EPERM
    // would not change with other flags and ends the loop at once.
    if (in != -EINVAL && in != -EOPNOTSUPP && in != -ENXIO) break;
  }
  if (in < 0) {
    *reason = "lines " + joined(inputs.offsets) + ": " + errno_text(-in);
    *fix = lines_fix(-in, options_.gpio_group);
    return false;
  }
  if (inputs.edge_events) {
    const int events = gpiod_.event_descriptor(in);
    // Having no descriptor is not a failure: the inputs are then polled.
    events_ = events < 0 ? -1 : events;
  }
  inputs_ = in;
  return true;
}

// Requests go before the chip, since closing the chip frees them. Setting the handles to -1 makes
// a second call do nothing.
void GpioPort::release() {
  if (inputs_ >= 0) gpiod_.release_lines(inputs_);
  if (outputs_ >= 0) gpiod_.release_lines(outputs_);
  if (chip_ >= 0) gpiod_.close_chip(chip_);
  inputs_ = outputs_ = chip_ = events_ = -1;
}

// Takes a positive errno, so callers negate the result. chip_info_ survives release and still
// names the lost chip.
void GpioPort::stopped(int error) {
  release();
  problem_ = chip_info_.name + ": stopped answering (" + errno_text(error) + ")";
}

void GpioPort::write_data(std::uint8_t value) {
  if (outputs_ < 0) return;
  // For example, 0x06 gives levels 0,1,1 and 0xF9 gives 1,0,0, because bits 3 to 7 are ignored.
  levels_[0] = value & 1;
  levels_[1] = (value >> 1) & 1;
  levels_[2] = (value >> 2) & 1;
  if (const int r = gpiod_.set_levels(outputs_, levels_); r < 0) stopped(-r);
}

void GpioPort::take_status_change() {
  // Without a descriptor the inputs were taken without edges or are polled, so nothing is drained.
  if (inputs_ < 0 || events_ < 0) return;
  if (const int r = gpiod_.drain_events(inputs_); r < 0) stopped(-r);
}

std::uint8_t GpioPort::read_status() {
  if (inputs_ < 0) return 0xFF;
  if (const int r = gpiod_.get_levels(inputs_, &read_); r < 0) {
    stopped(-r);
    return 0xFF;
  }
  // Guards the two indexes below, since get_levels fills the vector.
  if (read_.size() != 2) return 0xFF;
  return status_of_select_pins(read_[0] != 0, read_[1] != 0);
}

}  // namespace ddsvfo
