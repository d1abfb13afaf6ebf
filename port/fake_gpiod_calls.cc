// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/fake_gpiod_calls.h"

#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace ddsvfo {

namespace gpio_layouts {

// Simulates the GPIO chips of a machine, with handles for opened chips and line requests. A chip
// must be opened before lines are requested on it, and a request serves sets, gets and events
// until it is released or its chip is closed. Handles are indexes into vectors that only grow, so
// an old handle never comes to mean a newer chip or request. Input levels set by the test feed
// get_levels, and their changes signal the eventfds of requests with edge events.
std::vector<GpioChipInfo> pi3() {
  return {{"gpiochip0", "pinctrl-bcm2835", 54}, {"gpiochip1", "raspberrypi-exp-gpio", 8}};
}

std::vector<GpioChipInfo> pi4() {
  return {{"gpiochip0", "pinctrl-bcm2711", 58}, {"gpiochip1", "raspberrypi-exp-gpio", 8}};
}

std::vector<GpioChipInfo> pi5_old_kernel() {
  return {{"gpiochip0", "gpio-brcmstb@107d508500", 32},
          {"gpiochip1", "gpio-brcmstb@107d508520", 4},
          {"gpiochip2", "gpio-brcmstb@107d517c00", 17},
          {"gpiochip3", "gpio-brcmstb@107d517c20", 6},
          {"gpiochip4", "pinctrl-rp1", 54}};
}

// The names jump from gpiochip0 to gpiochip10, so a chip's number is not its index in this list:
// gpiochip10 is at index 1.
std::vector<GpioChipInfo> pi5() {
  return {{"gpiochip0", "pinctrl-rp1", 54},
          {"gpiochip10", "gpio-brcmstb@107d508500", 32},
          {"gpiochip11", "gpio-brcmstb@107d508520", 4},
          {"gpiochip12", "gpio-brcmstb@107d517c00", 17},
          {"gpiochip13", "gpio-brcmstb@107d517c20", 6}};
}

}  // namespace gpio_layouts

namespace {

template <typename T>
std::string joined(const std::vector<T>& values) {
  std::string text;
  for (const T& value : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(value);
  }
  return text;
}

// False for an empty text, which find_chip would otherwise turn into plain "gpiochip".
bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int FakeGpiodCalls::answer(const std::string& operation) {
  auto it = answers.find(operation);
  if (it == answers.end() || it->second.empty()) return 0;
  const int r = it->second.front();
  it->second.pop_front();
  return r;
}

// "4" and "/dev/gpiochip4" both become "gpiochip4" and are compared with names only. A name left
// unchanged is tried as a name first and then as a label, where the first chip with that label
// wins.
int FakeGpiodCalls::find_chip(const std::string& name) const {
  std::string wanted = name;
  if (all_digits(name)) wanted = "gpiochip" + name;
  if (name.rfind("/dev/", 0) == 0) wanted = name.substr(5);
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (chips[i].name == wanted) return static_cast<int>(i);
  }
  if (wanted != name) return -1;  // a number or path names no label
  for (std::size_t i = 0; i < chips.size(); ++i) {
    if (chips[i].label == name) return static_cast<int>(i);
  }
  return -1;
}

// Objects only to requests freed by close_chip. A released or unknown handle passes here, and
// callers that need a held request refuse it themselves with -EBADF.
bool FakeGpiodCalls::usable(int request, const char* operation) const {
  if (!freed_requests_.count(request)) return true;
  ADD_FAILURE() << operation << " of request " << request
                << " after close_chip freed it (a use of freed memory in libgpiod)";
  return false;
}

std::vector<GpioChipInfo> FakeGpiodCalls::list_chips() {
  calls.push_back("list");
  return chips;
}

int FakeGpiodCalls::open_chip(const std::string& name) {
  calls.push_back("open " + name);
  const int r = answer("open");
  if (r < 0) return r;
  const int index = find_chip(name);
  if (index < 0) {
    // As libgpiod: a path is opened and looked at, a file that is not a
    // character device refused with ENOTTY, one of another kind with ENODEV.
    struct stat st;
    // Looks at the real file system: /dev/null, a character device, gives -ENODEV, a regular file
    // -ENOTTY, and a name without a slash -ENOENT.
    if (name.find('/') == std::string::npos || stat(name.c_str(), &st) != 0) return -ENOENT;
    return S_ISCHR(st.st_mode) ? -ENODEV : -ENOTTY;
  }
  // Each open gets its own handle, even for a chip already open, so the two are closed separately.
  const int handle = static_cast<int>(opened_.size());
  opened_.push_back(index);
  open_chips.insert(handle);
  return handle;
}

GpioChipInfo FakeGpiodCalls::chip_info(int chip) {
  if (!open_chips.count(chip)) {
    ADD_FAILURE() << "chip_info of chip " << chip << ", which is not open";
    return {};
  }
  return chips.at(static_cast<std::size_t>(opened_.at(static_cast<std::size_t>(chip))));
}

void FakeGpiodCalls::close_chip(int chip) {
  calls.push_back("close " + std::to_string(chip));
  if (closed_chips_.count(chip)) ADD_FAILURE() << "chip " << chip << " closed twice";
  closed_chips_.insert(chip);
  open_chips.erase(chip);
  for (std::size_t r = 0; r < request_chip_.size(); ++r) {
    const int handle = static_cast<int>(r);
    // The erase succeeds only for a request still held, so one released before the close is not
    // marked as freed.
    if (request_chip_[r] == chip && held_requests.erase(handle)) freed_requests_.insert(handle);
    if (request_chip_[r] == chip) close_events(handle);
  }
}

int FakeGpiodCalls::request_lines(int chip, const GpioLineRequest& request,
                                  const std::string&) {
  std::string text = "request " + std::to_string(chip);
  if (request.output) {
    text += " out " + joined(request.offsets) + " levels " + joined(request.levels);
  } else {
    text += std::string(" in") + (request.pull_up ? " pull-up" : "") +
            (request.edge_events ? " edges " : " ") + joined(request.offsets);
  }
  calls.push_back(text);
  if (!open_chips.count(chip)) return -EBADF;
  const int lines = chip_info(chip).lines;
  // Checked before the queued answer is taken, so a bad offset does not use one up. On a chip of
  // 54 lines the highest valid offset is 53.
  for (unsigned offset : request.offsets) {
    if (offset >= static_cast<unsigned>(lines)) return -EINVAL;
  }
  const int r = answer("request");
  if (r < 0) return r;
  // Both vectors grow together, and only for granted requests, because the handle indexes both.
  requests.push_back(request);
  request_chip_.push_back(chip);
  const int handle = static_cast<int>(requests.size() - 1);
  held_requests.insert(handle);
  // Non-blocking, so that drain_events returns at once when no event waits.
  if (request.edge_events) event_fds_[handle] = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  return handle;
}

FakeGpiodCalls::~FakeGpiodCalls() {
  for (const auto& [request, fd] : event_fds_) ::close(fd);
}

// Forgets the descriptor as it closes it, so that a release, a chip close and the destructor
// cannot close the same one twice.
void FakeGpiodCalls::close_events(int request) {
  const auto it = event_fds_.find(request);
  if (it == event_fds_.end()) return;
  ::close(it->second);
  event_fds_.erase(it);
}

void FakeGpiodCalls::set_input(unsigned offset, int level) {
  const auto old = inputs.find(offset);
  // A line never set counts as 1, as in get_levels: a first change to 0 is an edge, a first
  // "change" to 1 is not.
  const int before = old == inputs.end() ? 1 : old->second;
  inputs[offset] = level;
  if (before == level) return;
  for (const auto& [request, fd] : event_fds_) {
    const auto& offsets = requests[static_cast<std::size_t>(request)].offsets;
    if (held_requests.count(request) &&
        std::find(offsets.begin(), offsets.end(), offset) != offsets.end()) {
      // Writes add up in the eventfd's counter, so three changes before a drain leave it at 3 and
      // one read clears them all.
      const eventfd_t one = 1;
      if (::write(fd, &one, sizeof one) != sizeof one) ADD_FAILURE() << "eventfd write";
    }
  }
}

// The descriptor stays owned by the fake, which closes it with the request; a request made without
// edge events gets -EINVAL.
int FakeGpiodCalls::event_descriptor(int request) {
  calls.push_back("events " + std::to_string(request));
  if (!usable(request, "events") || !held_requests.count(request)) return -EBADF;
  const int r = answer("events");
  if (r < 0) return r;
  const auto it = event_fds_.find(request);
  return it == event_fds_.end() ? -EINVAL : it->second;
}

int FakeGpiodCalls::drain_events(int request) {
  calls.push_back("drain " + std::to_string(request));
  if (!usable(request, "drain") || !held_requests.count(request)) return -EBADF;
  const int r = answer("drain");
  if (r < 0) return r;
  const auto it = event_fds_.find(request);
  if (it == event_fds_.end()) return -EINVAL;
  eventfd_t count;
  (void)::read(it->second, &count, sizeof count);  // EAGAIN when none waited
  return 0;
}

void FakeGpiodCalls::release_lines(int request) {
  calls.push_back("release " + std::to_string(request));
  if (!usable(request, "release")) return;
  held_requests.erase(request);
  close_events(request);
}

// Counts and records the set before checking the request, so refused sets also appear in `sets`.
// The levels do not reach `inputs`, so get_levels does not read them back.
int FakeGpiodCalls::set_levels(int request, const std::vector<int>& levels) {
  ++set_count;
  if (record_sets) {
    calls.push_back("set " + std::to_string(request) + " " + joined(levels));
    sets.push_back(levels);
  }
  if (!usable(request, "set") || !held_requests.count(request)) return -EBADF;
  return answer("set");
}

int FakeGpiodCalls::get_levels(int request, std::vector<int>* levels) {
  ++get_count;
  calls.push_back("get " + std::to_string(request));
  if (!usable(request, "get") || !held_requests.count(request)) return -EBADF;
  const int r = answer("get");
  if (r < 0) return r;
  // Reached only on success, so a failed get leaves the caller's vector alone. The levels follow
  // the request's order: offsets 23,24 with only 24 set to 0 give 1,0.
  levels->clear();
  for (unsigned offset : requests[static_cast<std::size_t>(request)].offsets) {
    const auto it = inputs.find(offset);
    levels->push_back(it == inputs.end() ? 1 : it->second);
  }
  return 0;
}

}  // namespace ddsvfo
