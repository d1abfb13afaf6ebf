// SPDX-License-Identifier: GPL-3.0-or-later
// The libgpiod layer for libgpiod 1.5 and 1.6 (Debian 11 and 12).
#include "port/gpiod_calls.h"

#include <gpiod.h>

#include <cerrno>
#include <memory>

namespace ddsvfo {

namespace {

int failed() { return errno > 0 ? -errno : -EIO; }

class RealGpiodCalls : public GpiodCalls {
 public:
  int open_chip(const std::string& name) override {
    errno = 0;
    gpiod_chip* chip = gpiod_chip_open_lookup(name.c_str());
    if (!chip) return errno > 0 ? -errno : -ENOENT;
    chips_.push_back(chip);
    return static_cast<int>(chips_.size() - 1);
  }

  int chip_lines(int chip) override {
    return static_cast<int>(gpiod_chip_num_lines(chips_.at(chip)));
  }

  void close_chip(int chip) override {
    gpiod_chip*& c = chips_.at(chip);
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
    config.request_type = request.output ? GPIOD_LINE_REQUEST_DIRECTION_OUTPUT
                                         : GPIOD_LINE_REQUEST_DIRECTION_INPUT;
    config.flags = request.pull_up ? GPIOD_LINE_REQUEST_FLAG_BIAS_PULL_UP : 0;
    const int* levels = request.output ? request.levels.data() : nullptr;
    if (gpiod_line_request_bulk(bulk.get(), &config, levels) < 0) return failed();
    requests_.push_back(std::move(bulk));
    return static_cast<int>(requests_.size() - 1);
  }

  void release_lines(int request) override {
    std::unique_ptr<gpiod_line_bulk>& bulk = requests_.at(request);
    if (bulk) gpiod_line_release_bulk(bulk.get());
    bulk.reset();
  }

  int set_levels(int request, const std::vector<int>& levels) override {
    return gpiod_line_set_value_bulk(requests_.at(request).get(), levels.data()) < 0 ? failed()
                                                                                     : 0;
  }

  int get_levels(int request, std::vector<int>* levels) override {
    gpiod_line_bulk* bulk = requests_.at(request).get();
    levels->resize(gpiod_line_bulk_num_lines(bulk));
    return gpiod_line_get_value_bulk(bulk, levels->data()) < 0 ? failed() : 0;
  }

 private:
  std::vector<gpiod_chip*> chips_;
  std::vector<std::unique_ptr<gpiod_line_bulk>> requests_;
};

}  // namespace

GpiodCalls* gpiod_calls() {
  static RealGpiodCalls calls;
  return &calls;
}

std::string gpiod_calls_missing_reason() { return ""; }

}  // namespace ddsvfo
