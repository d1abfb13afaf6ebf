// SPDX-License-Identifier: GPL-3.0-or-later
// A fake of the libgpiod layer for tests of the GPIO backend: the chips of
// a machine (by default one, gpiochip0, as on a Raspberry Pi 1 to 3), every
// call recorded as a line of text, in order, and errors that the test
// queues per operation.
//   list   open gpiochip0   request 0 out 17,27,22 levels 0,0,0
//   request 0 in pull-up 23,24   set 0 1,0,1   get 1   release 1   close 0
//   request 0 in pull-up edges 23,24   events 1   drain 1
// A request with edge events has an eventfd as its event descriptor, which
// set_input makes readable when a level of the request's lines changes.
// Every bulk set is also kept as the levels it gave, for decoding.
//
// As in libgpiod, open_chip finds a chip by name, /dev path, number or
// label, and close_chip frees every request made on the chip: a later use of
// such a request, even its release, fails the test (in libgpiod it is a use
// of freed memory), as does a second close.
#ifndef DDSVFO_PORT_FAKE_GPIOD_CALLS_H_
#define DDSVFO_PORT_FAKE_GPIOD_CALLS_H_

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port/gpiod_calls.h"

namespace ddsvfo {

// The chips of the machines the GPIO backend meets, as gpiodetect lists them.
namespace gpio_layouts {
// Raspberry Pi 1 to 3 and Zero.
std::vector<GpioChipInfo> pi3();
// Raspberry Pi 4, 400, CM4.
std::vector<GpioChipInfo> pi4();
// Raspberry Pi 5 with an older kernel: gpiochip0 is the SoC's own chip, the
// header is gpiochip4.
std::vector<GpioChipInfo> pi5_old_kernel();
// Raspberry Pi 5 with a newer kernel: gpiochip0 is the header.
std::vector<GpioChipInfo> pi5();
}  // namespace gpio_layouts

class FakeGpiodCalls : public GpiodCalls {
 public:
  std::vector<std::string> calls;
  // Per operation ("open", "request", "set", "get"): the answers of its next
  // calls, -errno or 0; an operation with no answer queued succeeds.
  std::map<std::string, std::deque<int>> answers;
  std::vector<GpioChipInfo> chips = gpio_layouts::pi3();  // the machine's
  std::map<unsigned, int> inputs;       // what get reads per offset; 1 when absent
  std::vector<GpioLineRequest> requests;  // every request made, in order
  std::vector<std::vector<int>> sets;   // the levels of every bulk set, in order
  std::set<int> open_chips;             // handles
  std::set<int> held_requests;          // handles
  bool record_sets = true;              // false: sets only counted, for benchmarks
  long set_count = 0;
  long get_count = 0;

  FakeGpiodCalls() = default;
  ~FakeGpiodCalls() override;
  FakeGpiodCalls(const FakeGpiodCalls&) = delete;
  FakeGpiodCalls& operator=(const FakeGpiodCalls&) = delete;

  // The level of input `offset` changes to `level`: an edge event for a held
  // request with edge events over that line, when the level differs.
  void set_input(unsigned offset, int level);

  std::vector<GpioChipInfo> list_chips() override;
  int open_chip(const std::string& name) override;
  GpioChipInfo chip_info(int chip) override;
  void close_chip(int chip) override;
  int request_lines(int chip, const GpioLineRequest& request,
                    const std::string& consumer) override;
  void release_lines(int request) override;
  int set_levels(int request, const std::vector<int>& levels) override;
  int get_levels(int request, std::vector<int>* levels) override;
  int event_descriptor(int request) override;
  int drain_events(int request) override;

 private:
  int answer(const std::string& operation);
  // The chip `name` stands for, an index into `chips`, or -1.
  int find_chip(const std::string& name) const;
  // False, with a test failure, for a request that close_chip freed.
  bool usable(int request, const char* operation) const;

  std::vector<int> opened_;       // per chip handle: its index into `chips`
  std::vector<int> request_chip_; // per request handle: its chip handle
  std::set<int> freed_requests_;  // freed by close_chip
  std::set<int> closed_chips_;
  std::map<int, int> event_fds_;  // per request with edge events: its eventfd
  void close_events(int request);
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_FAKE_GPIOD_CALLS_H_
