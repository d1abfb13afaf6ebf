// SPDX-License-Identifier: GPL-3.0-or-later
// The thin layer over libgpiod under the GPIO backend, one file per API
// (gpiod_calls_v1.cc for 1.5 and 1.6, gpiod_calls_v2.cc for 2.x). The backend's
// logic (which lines, which flags, which message) is plain code over this
// interface, so that tests run it over a fake on a machine without a GPIO
// chip; the real layer does nothing but forward each call. Chips and line
// requests are known by small handles, so that no libgpiod type shows here.
#ifndef DDSVFO_PORT_GPIOD_CALLS_H_
#define DDSVFO_PORT_GPIOD_CALLS_H_

#include <memory>
#include <string>
#include <vector>

namespace ddsvfo {

// One request of lines, all in one kernel request: they share one handle in
// the kernel, so that one bulk set or get is one ioctl for all of them.
struct GpioLineRequest {
  std::vector<unsigned> offsets;
  bool output = false;
  bool pull_up = false;  // inputs only: the bias pull-up (Linux 5.5 and later)
  bool edge_events = false;  // inputs only: both edges reported (event_descriptor)
  std::vector<int> levels;  // outputs only: the level each line starts at, 0 or 1
};

// A GPIO chip as gpiodetect shows it: "gpiochip0 [pinctrl-bcm2711] (58 lines)".
struct GpioChipInfo {
  std::string name;   // "gpiochip0", its /dev entry
  std::string label;  // the driver's label, "pinctrl-bcm2711"; may be empty
  int lines = 0;
  bool operator==(const GpioChipInfo&) const = default;
};

class GpiodCalls {
 public:
  virtual ~GpiodCalls() = default;

  // The machine's GPIO chips, /dev/gpiochipN in the order of N, each opened
  // for its name, label and lines and closed again; a chip that cannot be
  // opened is left out. Empty on a machine without GPIO.
  virtual std::vector<GpioChipInfo> list_chips() = 0;

  // gpiod_chip_open_lookup (2.x: the same lookup, done here): the chip by
  // name ("gpiochip0"), path, label or number. A chip handle (0 or more), or
  // -errno.
  virtual int open_chip(const std::string& name) = 0;
  // The name, label and lines of an open chip (1.6: gpiod_chip_name,
  // gpiod_chip_label, gpiod_chip_num_lines; 2.x: gpiod_chip_get_info).
  // REQUIRES: an open chip.
  virtual GpioChipInfo chip_info(int chip) = 0;
  // gpiod_chip_close. It releases and frees every request made on the chip:
  // their handles must not be used after it, not even to release them.
  virtual void close_chip(int chip) = 0;

  // gpiod_chip_get_lines, then gpiod_line_request_bulk as `consumer`:
  // a request handle (0 or more), or -errno (EBUSY when a line is in use).
  virtual int request_lines(int chip, const GpioLineRequest& request,
                            const std::string& consumer) = 0;
  // gpiod_line_release_bulk.
  virtual void release_lines(int request) = 0;
  // gpiod_line_set_value_bulk, one level per line in request order: one
  // ioctl. 0, or -errno.
  virtual int set_levels(int request, const std::vector<int>& levels) = 0;
  // gpiod_line_get_value_bulk into `levels` (resized to the request): one
  // ioctl. 0, or -errno.
  virtual int get_levels(int request, std::vector<int>* levels) = 0;
  // For a request made with edge_events: one descriptor, readable while
  // edge events of its lines wait to be read (2.x: the request's
  // gpiod_line_request_get_fd; 1.6, where each line has its own event
  // descriptor, an epoll descriptor over them). It stays the request's. 0
  // or more, or -errno.
  virtual int event_descriptor(int request) = 0;
  // Reads and drops every edge event waiting, without waiting (2.x:
  // gpiod_line_request_wait_edge_events with no timeout, then
  // gpiod_line_request_read_edge_events; 1.6: gpiod_line_event_wait and
  // gpiod_line_event_read per line). 0, or -errno.
  virtual int drain_events(int request) = 0;
};

// The real libgpiod of this machine, for one backend (it holds the chips and
// lines it has open); null when the program was built without it
// (gpiod_calls_missing.cc).
std::unique_ptr<GpiodCalls> make_gpiod_calls();
// Whether make_gpiod_calls gives one.
bool gpiod_calls_built();

// When gpiod_calls_built() is false: why, and what to do, e.g. "built without
// libgpiod (install libgpiod-dev and build again)".
std::string gpiod_calls_missing_reason();

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_GPIOD_CALLS_H_
