// A fake of the libgpiod layer for tests of the GPIO backend: one chip of
// `lines` lines, every call recorded as a line of text, in order, and errors
// that the test queues per operation.
//   open gpiochip0       request 0 out 17,27,22 levels 0,0,0
//   request 0 in pull-up 23,24                    release 1     close 0
//   set 0 1,0,1          get 1
// Every bulk set is also kept as the levels it gave, for decoding.
#ifndef DDSVFO_PORT_FAKE_GPIOD_CALLS_H_
#define DDSVFO_PORT_FAKE_GPIOD_CALLS_H_

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "port/gpiod_calls.h"

namespace ddsvfo {

class FakeGpiodCalls : public GpiodCalls {
 public:
  std::vector<std::string> calls;
  // Per operation ("open", "request", "set", "get"): the answers of its next
  // calls, -errno or 0; an operation with no answer queued succeeds.
  std::map<std::string, std::deque<int>> answers;
  int lines = 54;                       // the chip's number of lines
  std::map<unsigned, int> inputs;       // what get reads per offset; 1 when absent
  std::vector<GpioLineRequest> requests;  // every request made, in order
  std::vector<std::vector<int>> sets;   // the levels of every bulk set, in order
  std::set<int> open_chips;
  std::set<int> held_requests;
  bool record_sets = true;              // false: sets only counted, for benchmarks
  long set_count = 0;
  long get_count = 0;

  int open_chip(const std::string& name) override;
  int chip_lines(int chip) override;
  void close_chip(int chip) override;
  int request_lines(int chip, const GpioLineRequest& request,
                    const std::string& consumer) override;
  void release_lines(int request) override;
  int set_levels(int request, const std::vector<int>& levels) override;
  int get_levels(int request, std::vector<int>* levels) override;

 private:
  int answer(const std::string& operation);
  int next_chip_ = 0;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_FAKE_GPIOD_CALLS_H_
