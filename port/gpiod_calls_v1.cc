// SPDX-License-Identifier: GPL-3.0-or-later
// The libgpiod layer for libgpiod 1.5 and 1.6 (Debian 11 and 12).
#include "port/gpiod_calls.h"

#include <dirent.h>
#include <gpiod.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

namespace ddsvfo {

namespace {

int failed() { return errno > 0 ? -errno : -EIO; }

// The GPIO character devices in /dev, "gpiochipN", in the order of N.
std::vector<std::string> chip_entries() {
  std::vector<std::pair<unsigned long, std::string>> found;
  if (DIR* dir = opendir("/dev")) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() <= 8 || name.rfind("gpiochip", 0) != 0 ||
          !std::all_of(name.begin() + 8, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        continue;
      }
      found.emplace_back(std::strtoul(name.c_str() + 8, nullptr, 10), name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [number, name] : found) names.push_back(std::move(name));
  return names;
}

GpioChipInfo info_of(gpiod_chip* chip) {
  return {gpiod_chip_name(chip), gpiod_chip_label(chip),
          static_cast<int>(gpiod_chip_num_lines(chip))};
}

class RealGpiodCalls : public GpiodCalls {
 public:
  // A /dev entry may be a link to another chip (a Pi 5's gpiochip4 on newer
  // kernels): each chip is listed once, under the kernel's name for it.
  std::vector<GpioChipInfo> list_chips() override {
    std::vector<GpioChipInfo> chips;
    for (const std::string& entry : chip_entries()) {
      gpiod_chip* chip = gpiod_chip_open(("/dev/" + entry).c_str());
      if (!chip) continue;
      GpioChipInfo info = info_of(chip);
      gpiod_chip_close(chip);
      if (std::none_of(chips.begin(), chips.end(),
                       [&](const GpioChipInfo& c) { return c.name == info.name; })) {
        chips.push_back(std::move(info));
      }
    }
    return chips;
  }

  int open_chip(const std::string& name) override {
    errno = 0;
    // A path is opened as it is: the lookup would take it for a name in
    // /dev (and find nothing) unless it begins with /dev/.
    gpiod_chip* chip = name.find('/') != std::string::npos ? gpiod_chip_open(name.c_str())
                                                            : gpiod_chip_open_lookup(name.c_str());
    if (!chip) return errno > 0 ? -errno : -ENOENT;
    chips_.push_back(chip);
    return static_cast<int>(chips_.size() - 1);
  }

  GpioChipInfo chip_info(int chip) override { return info_of(chips_.at(chip)); }

  // gpiod_chip_close frees the lines of the requests made on the chip: their
  // bulks are dropped unreleased.
  void close_chip(int chip) override {
    gpiod_chip*& c = chips_.at(chip);
    for (Request& r : requests_) {
      if (r.chip != chip) continue;
      if (r.events >= 0) ::close(r.events);
      r = Request{};
    }
    if (c) gpiod_chip_close(c);
    c = nullptr;
  }

  int request_lines(int chip, const GpioLineRequest& request,
                    const std::string& consumer) override {
    auto bulk = std::make_unique<gpiod_line_bulk>();
    std::vector<unsigned> offsets = request.offsets;
    if (gpiod_chip_get_lines(chips_.at(chip), offsets.data(),
                             static_cast<unsigned>(offsets.size()), bulk.get()) < 0) {
      return failed();
    }
    gpiod_line_request_config config{};
    config.consumer = consumer.c_str();
    config.request_type = request.output        ? GPIOD_LINE_REQUEST_DIRECTION_OUTPUT
                          : request.edge_events ? GPIOD_LINE_REQUEST_EVENT_BOTH_EDGES
                                                : GPIOD_LINE_REQUEST_DIRECTION_INPUT;
    config.flags = request.pull_up ? GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_UP : 0;
    const int* levels = request.output ? request.levels.data() : nullptr;
    if (gpiod_line_request_bulk(bulk.get(), &config, levels) < 0) return failed();
    requests_.push_back({chip, std::move(bulk), -1});
    return static_cast<int>(requests_.size() - 1);
  }

  void release_lines(int request) override {
    Request& r = requests_.at(request);
    if (r.bulk) gpiod_line_release_bulk(r.bulk.get());
    if (r.events >= 0) ::close(r.events);
    r = Request{};
  }

  // Each line requested for events has a descriptor of its own: one epoll
  // descriptor is readable while any of them is.
  int event_descriptor(int request) override {
    Request& r = requests_.at(request);
    if (!r.bulk) return -EBADF;
    if (r.events >= 0) return r.events;
    const int events = epoll_create1(EPOLL_CLOEXEC);
    if (events < 0) return failed();
    for (unsigned i = 0; i < gpiod_line_bulk_num_lines(r.bulk.get()); ++i) {
      const int fd = gpiod_line_event_get_fd(gpiod_line_bulk_get_line(r.bulk.get(), i));
      epoll_event watch{};
      watch.events = EPOLLIN;
      watch.data.fd = fd;
      if (fd < 0 || epoll_ctl(events, EPOLL_CTL_ADD, fd, &watch) < 0) {
        const int error = failed();
        ::close(events);
        return error;
      }
    }
    r.events = events;
    return events;
  }

  int drain_events(int request) override {
    gpiod_line_bulk* bulk = requests_.at(request).bulk.get();
    if (!bulk) return -EBADF;
    const timespec now = {0, 0};
    for (unsigned i = 0; i < gpiod_line_bulk_num_lines(bulk); ++i) {
      gpiod_line* line = gpiod_line_bulk_get_line(bulk, i);
      int waiting;
      while ((waiting = gpiod_line_event_wait(line, &now)) == 1) {
        gpiod_line_event event;
        if (gpiod_line_event_read(line, &event) < 0) return failed();
      }
      if (waiting < 0) return failed();
    }
    return 0;
  }

  int set_levels(int request, const std::vector<int>& levels) override {
    gpiod_line_bulk* bulk = requests_.at(request).bulk.get();
    if (!bulk) return -EBADF;
    return gpiod_line_set_value_bulk(bulk, levels.data()) < 0 ? failed() : 0;
  }

  int get_levels(int request, std::vector<int>* levels) override {
    gpiod_line_bulk* bulk = requests_.at(request).bulk.get();
    if (!bulk) return -EBADF;
    levels->resize(gpiod_line_bulk_num_lines(bulk));
    return gpiod_line_get_value_bulk(bulk, levels->data()) < 0 ? failed() : 0;
  }

 private:
  struct Request {
    int chip = -1;
    std::unique_ptr<gpiod_line_bulk> bulk;
    int events = -1;  // the epoll descriptor over the lines' events, once asked for
  };
  std::vector<gpiod_chip*> chips_;
  std::vector<Request> requests_;
};

}  // namespace

std::unique_ptr<GpiodCalls> make_gpiod_calls() { return std::make_unique<RealGpiodCalls>(); }

bool gpiod_calls_built() { return true; }

std::string gpiod_calls_missing_reason() { return ""; }

}  // namespace ddsvfo
