// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/fake_ftdi_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace ddsvfo {

namespace {

// Simulates an FTDI chip in synchronous bit-bang mode, so that a test can script failures and
// inspect the traffic. Bytes written move the simulated output levels, and each one clocked out
// leaves a pin sample in unread_, which read_data hands out in order. Device calls check the
// simulated state first and only then take a queued answer, so a call refused early leaves the
// queue as it was. open and flush_buffers discard samples not yet read.
constexpr long kMaxEmptyReadsInARow = 100000;

}  // namespace

// Uses up one queued answer per call: a queue of 0, -1 lets the first call pass and fails the
// second.
int FakeFtdiCalls::answer(const std::string& operation) {
  auto it = answers.find(operation);
  if (it == answers.end() || it->second.empty()) return 0;
  const int r = it->second.front();
  it->second.pop_front();
  return r;
}

// Returns -1 whatever negative code was queued; the text stays in error_ until another failure
// replaces it.
int FakeFtdiCalls::fail(const char* text) {
  error_ = text;
  return -1;
}

// With outputs_ 07, levels_ 05 and pins FF this gives 05 | F8 = FD.
std::uint8_t FakeFtdiCalls::sample() const {
  return static_cast<std::uint8_t>((levels_ & outputs_) | (pins & ~outputs_));
}

int FakeFtdiCalls::open(const std::string& description, int channel) {
  calls.push_back("open " + description +
                  (channel == 0 ? "" : std::string(" ") + static_cast<char>('A' + channel)));
  if (unplugged) {
    error_ = "device not found";
    return -3;
  }
  if (driver_holds) {
    error_ = "unable to set usb configuration. Make sure the default FTDI driver is not in use";
    return kFtdiKernelDriver;
  }
  if (channel >= channels) {
    error_ = "unable to claim usb device. Make sure the default FTDI driver is not in use";
    return -5;
  }
  const int r = answer("open");
  if (r < 0) {
    error_ = r == -3 ? "device not found" : r == -4 ? "usb_open() failed" : "open failed";
    return r;
  }
  is_open = true;
  unread_.clear();
  // With no output pins, sample() shows `pins` alone until a bit mode is set.
  outputs_ = levels_ = 0;
  return 0;
}

void FakeFtdiCalls::close() {
  calls.push_back("close");
  is_open = false;
}

int FakeFtdiCalls::set_latency_timer(std::uint8_t milliseconds) {
  calls.push_back("latency " + std::to_string(milliseconds));
  if (!is_open || unplugged) return fail("USB device unavailable");
  return answer("latency") < 0 ? fail("unable to set latency timer") : 0;
}

int FakeFtdiCalls::set_bitmode(std::uint8_t outputs, std::uint8_t mode) {
  char text[32];
  std::snprintf(text, sizeof text, "bitmode %02X %s", unsigned{outputs},
                mode == kFtdiBitmodeSyncBitbang ? "sync" : "other");
  calls.push_back(text);
  if (!is_open || unplugged) return fail("USB device unavailable");
  if (answer("bitmode") < 0) return fail("unable to enter bitbang mode. Perhaps not a BM type chip?");
  outputs_ = outputs;
  return 0;
}

int FakeFtdiCalls::set_baudrate(int rate) {
  calls.push_back("baudrate " + std::to_string(rate));
  if (!is_open || unplugged) return fail("USB device unavailable");
  return answer("baudrate") < 0 ? fail("Setting new baudrate failed") : 0;
}

int FakeFtdiCalls::flush_buffers() {
  calls.push_back("flush");
  if (!is_open || unplugged) return fail("USB device unavailable");
  // Cleared before the queued answer is taken, so a flush that fails has still dropped the
  // samples.
  unread_.clear();
  return answer("flush") < 0 ? fail("FTDI purge of RX buffer failed") : 0;
}

int FakeFtdiCalls::write_data(const std::uint8_t* data, int size) {
  ++transfers;
  const int taken = std::min(size, write_limit);
  if (record_bytes) {
    calls.push_back("write " + std::to_string(size) +
                    (taken < size ? " -> " + std::to_string(taken) : std::string()));
  }
  if (!is_open || unplugged) return fail("usb bulk write failed");
  if (answer("write") < 0) return fail("usb bulk write failed");  // the 5 s timeout
  if (record_bytes) writes.emplace_back(data, data + taken);
  if (!stuck) {
    for (int i = 0; i < taken; ++i) {
      // Sampled before the level changes: with outputs_ 07, levels_ 00 and pins FF, writing 01 02
      // reads back F8 F9, one byte behind.
      if (record_bytes) unread_.push_back(sample());
      levels_ = data[i];
    }
    // Keeps the number of readable bytes right without sampling; their values are 0.
    if (!record_bytes) unread_.resize(unread_.size() + static_cast<std::size_t>(taken));
  }
  empty_left_ = empty_reads;
  return taken;
}

int FakeFtdiCalls::read_data(std::uint8_t* data, int size) {
  ++transfers;
  if (!is_open || unplugged) {
    if (record_bytes) calls.push_back("read " + std::to_string(size) + " -> failed");
    return fail("usb bulk read failed");
  }
  int n = std::min({size, read_limit, static_cast<int>(unread_.size())});
  // Counts down only while bytes are waiting. With empty_reads 2 and enough bytes, reads give 0,
  // 0, bytes, 0, 0, bytes.
  if (n > 0 && empty_left_ > 0) {
    --empty_left_;
    n = 0;
  }
  if (answer("read") < 0) n = -1;
  if (record_bytes) {
    calls.push_back("read " + std::to_string(size) + " -> " +
                    (n < 0 ? std::string("failed") : std::to_string(n)));
  }
  if (n < 0) return fail("usb bulk read failed");
  // The counter moves only on empty reads: 100000 in a row return 0, and the next one returns an
  // error that lets a polling loop stop.
  if (n == 0 && ++empty_in_a_row_ > kMaxEmptyReadsInARow) {
    ADD_FAILURE() << "read_data called " << empty_in_a_row_
                  << " times in a row with nothing clocked out: a loop that never ends";
    return fail("usb bulk read failed");
  }
  if (n > 0) empty_in_a_row_ = 0;
  if (n > 0 && empty_reads > 0) empty_left_ = empty_reads;
  std::copy(unread_.begin(), unread_.begin() + n, data);
  unread_.erase(unread_.begin(), unread_.begin() + n);
  return n;
}

int FakeFtdiCalls::read_pins(std::uint8_t* pins_out) {
  ++transfers;
  calls.push_back("pins");
  if (!is_open || unplugged) return fail("read pins failed");
  if (answer("pins") < 0) return fail("read pins failed");
  *pins_out = sample();
  return 0;
}

std::vector<std::uint8_t> FakeFtdiCalls::all_written() const {
  std::vector<std::uint8_t> bytes;
  for (const auto& w : writes) bytes.insert(bytes.end(), w.begin(), w.end());
  return bytes;
}

}  // namespace ddsvfo
