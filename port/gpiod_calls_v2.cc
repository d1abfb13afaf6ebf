// SPDX-License-Identifier: GPL-3.0-or-later
// The libgpiod layer for libgpiod 2.x (Debian 13 and later). The 2.x API
// opens a chip by its /dev path only, so the chip names, numbers and labels
// that 1.6's gpiod_chip_open_lookup understood are resolved here, over the
// character devices /dev/gpiochip*. A request owns its own file descriptor
// in 2.x; closing a chip releases the requests made on it, as in 1.6.
#include "port/gpiod_calls.h"

#include <dirent.h>
#include <gpiod.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace ddsvfo {

namespace {

int failed() { return errno > 0 ? -errno : -EIO; }

bool all_digits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The GPIO character devices in /dev, in the order of their numbers.
std::vector<std::string> chip_paths() {
  std::vector<std::pair<unsigned long, std::string>> found;
  if (DIR* dir = opendir("/dev")) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.rfind("gpiochip", 0) != 0 || !all_digits(name.substr(8))) continue;
      found.emplace_back(std::strtoul(name.c_str() + 8, nullptr, 10), "/dev/" + name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [number, path] : found) paths.push_back(std::move(path));
  return paths;
}

struct ChipInfoDeleter {
  void operator()(gpiod_chip_info* info) const { gpiod_chip_info_free(info); }
};

std::string chip_label(gpiod_chip* chip) {
  std::unique_ptr<gpiod_chip_info, ChipInfoDeleter> info(gpiod_chip_get_info(chip));
  return info ? gpiod_chip_info_get_label(info.get()) : "";
}

// The chip's name, label and lines; false when the kernel would not say.
bool info_of(gpiod_chip* chip, GpioChipInfo* out) {
  std::unique_ptr<gpiod_chip_info, ChipInfoDeleter> info(gpiod_chip_get_info(chip));
  if (!info) return false;
  *out = {gpiod_chip_info_get_name(info.get()), gpiod_chip_info_get_label(info.get()),
          static_cast<int>(gpiod_chip_info_get_num_lines(info.get()))};
  return true;
}

// As gpiod_chip_open_lookup did: a number is /dev/gpiochipN, a path is
// taken as it is, a name is looked for in /dev, and anything else is a
// label, the first chip (by number) carrying it. A chip that cannot be
// opened while looking for a label is passed over; when no chip has the
// label, the first such error is the answer (EACCES names the fix), else
// ENOENT.
gpiod_chip* open_lookup(const std::string& name) {
  std::string path;
  if (all_digits(name)) {
    path = "/dev/gpiochip" + name;
  } else if (name.find('/') != std::string::npos) {
    path = name;
  } else if (struct stat st; stat(("/dev/" + name).c_str(), &st) == 0) {
    path = "/dev/" + name;
  }
  if (!path.empty()) return gpiod_chip_open(path.c_str());

  int first_error = 0;
  for (const std::string& candidate : chip_paths()) {
    errno = 0;
    gpiod_chip* chip = gpiod_chip_open(candidate.c_str());
    if (!chip) {
      if (!first_error) first_error = errno > 0 ? errno : EIO;
      continue;
    }
    if (chip_label(chip) == name) return chip;
    gpiod_chip_close(chip);
  }
  errno = first_error ? first_error : ENOENT;
  return nullptr;
}

struct Request {
  int chip = -1;
  gpiod_line_request* lines = nullptr;
  std::vector<unsigned> offsets;
  std::vector<gpiod_line_value> values;  // one per offset, reused by every set and get
};

class RealGpiodCalls : public GpiodCalls {
 public:
  // A /dev entry may be a link to another chip (a Pi 5's gpiochip4 on newer
  // kernels): each chip is listed once, under the kernel's name for it.
  std::vector<GpioChipInfo> list_chips() override {
    std::vector<GpioChipInfo> chips;
    for (const std::string& path : chip_paths()) {
      gpiod_chip* chip = gpiod_chip_open(path.c_str());
      if (!chip) continue;
      GpioChipInfo info;
      const bool known = info_of(chip, &info);
      gpiod_chip_close(chip);
      if (known && std::none_of(chips.begin(), chips.end(),
                                [&](const GpioChipInfo& c) { return c.name == info.name; })) {
        chips.push_back(std::move(info));
      }
    }
    return chips;
  }

  int open_chip(const std::string& name) override {
    errno = 0;
    gpiod_chip* chip = open_lookup(name);
    if (!chip) return errno > 0 ? -errno : -ENOENT;
    GpioChipInfo info;
    if (!info_of(chip, &info)) {
      const int error = failed();
      gpiod_chip_close(chip);
      return error;
    }
    chips_.push_back({chip, std::move(info)});
    return static_cast<int>(chips_.size() - 1);
  }

  GpioChipInfo chip_info(int chip) override { return chips_.at(chip).info; }

  void close_chip(int chip) override {
    for (std::size_t r = 0; r < requests_.size(); ++r) {
      if (requests_[r].chip == chip) release_lines(static_cast<int>(r));
    }
    Chip& c = chips_.at(chip);
    if (c.chip) gpiod_chip_close(c.chip);
    c.chip = nullptr;
  }

  int request_lines(int chip, const GpioLineRequest& request,
                    const std::string& consumer) override {
    gpiod_chip* c = chips_.at(chip).chip;
    if (!c) return -EBADF;
    std::unique_ptr<gpiod_line_settings, void (*)(gpiod_line_settings*)> settings(
        gpiod_line_settings_new(), gpiod_line_settings_free);
    std::unique_ptr<gpiod_line_config, void (*)(gpiod_line_config*)> line_config(
        gpiod_line_config_new(), gpiod_line_config_free);
    std::unique_ptr<gpiod_request_config, void (*)(gpiod_request_config*)> request_config(
        gpiod_request_config_new(), gpiod_request_config_free);
    if (!settings || !line_config || !request_config) return failed();

    if (gpiod_line_settings_set_direction(settings.get(),
                                          request.output ? GPIOD_LINE_DIRECTION_OUTPUT
                                                         : GPIOD_LINE_DIRECTION_INPUT) < 0) {
      return failed();
    }
    if (request.pull_up &&
        gpiod_line_settings_set_bias(settings.get(), GPIOD_LINE_BIAS_PULL_UP) < 0) {
      return failed();
    }
    if (request.edge_events &&
        gpiod_line_settings_set_edge_detection(settings.get(), GPIOD_LINE_EDGE_BOTH) < 0) {
      return failed();
    }
    // Line by line, so that each output starts at its own level.
    for (std::size_t i = 0; i < request.offsets.size(); ++i) {
      if (request.output) {
        const bool high = i < request.levels.size() && request.levels[i];
        gpiod_line_settings_set_output_value(
            settings.get(), high ? GPIOD_LINE_VALUE_ACTIVE : GPIOD_LINE_VALUE_INACTIVE);
      }
      if (gpiod_line_config_add_line_settings(line_config.get(), &request.offsets[i], 1,
                                              settings.get()) < 0) {
        return failed();
      }
    }
    gpiod_request_config_set_consumer(request_config.get(), consumer.c_str());

    errno = 0;
    gpiod_line_request* lines =
        gpiod_chip_request_lines(c, request_config.get(), line_config.get());
    if (!lines) return failed();
    Request r;
    r.chip = chip;
    r.lines = lines;
    r.offsets = request.offsets;
    r.values.resize(request.offsets.size());
    requests_.push_back(std::move(r));
    return static_cast<int>(requests_.size() - 1);
  }

  void release_lines(int request) override {
    Request& r = requests_.at(request);
    if (r.lines) gpiod_line_request_release(r.lines);
    r.lines = nullptr;
    r.chip = -1;
  }

  int event_descriptor(int request) override {
    Request& r = requests_.at(request);
    if (!r.lines) return -EBADF;
    const int fd = gpiod_line_request_get_fd(r.lines);
    return fd < 0 ? failed() : fd;
  }

  int drain_events(int request) override {
    Request& r = requests_.at(request);
    if (!r.lines) return -EBADF;
    std::unique_ptr<gpiod_edge_event_buffer, void (*)(gpiod_edge_event_buffer*)> buffer(
        gpiod_edge_event_buffer_new(16), gpiod_edge_event_buffer_free);
    if (!buffer) return failed();
    int waiting;
    while ((waiting = gpiod_line_request_wait_edge_events(r.lines, 0)) == 1) {
      if (gpiod_line_request_read_edge_events(r.lines, buffer.get(), 16) < 0) return failed();
    }
    return waiting < 0 ? failed() : 0;
  }

  // The values go by offset, whatever order the request keeps its lines in.
  int set_levels(int request, const std::vector<int>& levels) override {
    Request& r = requests_.at(request);
    if (!r.lines) return -EBADF;
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      r.values[i] = i < levels.size() && levels[i] ? GPIOD_LINE_VALUE_ACTIVE
                                                    : GPIOD_LINE_VALUE_INACTIVE;
    }
    return gpiod_line_request_set_values_subset(r.lines, r.offsets.size(), r.offsets.data(),
                                                r.values.data()) < 0
               ? failed()
               : 0;
  }

  int get_levels(int request, std::vector<int>* levels) override {
    Request& r = requests_.at(request);
    if (!r.lines) return -EBADF;
    if (gpiod_line_request_get_values_subset(r.lines, r.offsets.size(), r.offsets.data(),
                                             r.values.data()) < 0) {
      return failed();
    }
    levels->resize(r.values.size());
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      (*levels)[i] = r.values[i] == GPIOD_LINE_VALUE_ACTIVE ? 1 : 0;
    }
    return 0;
  }

 private:
  struct Chip {
    gpiod_chip* chip;
    GpioChipInfo info;
  };
  std::vector<Chip> chips_;
  std::vector<Request> requests_;
};

}  // namespace

std::unique_ptr<GpiodCalls> make_gpiod_calls() { return std::make_unique<RealGpiodCalls>(); }

bool gpiod_calls_built() { return true; }

std::string gpiod_calls_missing_reason() { return ""; }

}  // namespace ddsvfo
