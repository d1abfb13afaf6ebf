#include "port/fake_ftdi_calls.h"

#include <algorithm>
#include <cstdio>

namespace ddsvfo {

int FakeFtdiCalls::answer(const std::string& operation) {
  auto it = answers.find(operation);
  if (it == answers.end() || it->second.empty()) return 0;
  const int r = it->second.front();
  it->second.pop_front();
  return r;
}

int FakeFtdiCalls::fail(const char* text) {
  error_ = text;
  return -1;
}

int FakeFtdiCalls::open(const std::string& description) {
  calls.push_back("open " + description);
  if (unplugged) {
    error_ = "device not found";
    return -3;
  }
  const int r = answer("open");
  if (r < 0) {
    error_ = r == -3 ? "device not found" : r == -4 ? "usb_open() failed" : "open failed";
    return r;
  }
  is_open = true;
  unread_.clear();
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
  return answer("bitmode") < 0 ? fail("unable to enter bitbang mode. Perhaps not a BM type chip?")
                               : 0;
}

int FakeFtdiCalls::set_baudrate(int rate) {
  calls.push_back("baudrate " + std::to_string(rate));
  if (!is_open || unplugged) return fail("USB device unavailable");
  return answer("baudrate") < 0 ? fail("Setting new baudrate failed") : 0;
}

int FakeFtdiCalls::flush_buffers() {
  calls.push_back("flush");
  if (!is_open || unplugged) return fail("USB device unavailable");
  unread_.clear();
  return answer("flush") < 0 ? fail("FTDI purge of RX buffer failed") : 0;
}

int FakeFtdiCalls::write_data(const std::uint8_t* data, int size) {
  ++transfers;
  if (record_bytes) calls.push_back("write " + std::to_string(size));
  if (!is_open || unplugged) return fail("usb bulk write failed");
  if (answer("write") < 0) return fail("usb bulk write failed");
  if (record_bytes) {
    writes.emplace_back(data, data + size);
    unread_.insert(unread_.end(), data, data + size);
  } else {
    unread_.resize(unread_.size() + static_cast<std::size_t>(size));
  }
  return size;
}

int FakeFtdiCalls::read_data(std::uint8_t* data, int size) {
  ++transfers;
  if (!is_open || unplugged) {
    if (record_bytes) calls.push_back("read " + std::to_string(size) + " -> failed");
    return fail("usb bulk read failed");
  }
  int n = std::min({size, read_limit, static_cast<int>(unread_.size())});
  if (answer("read") < 0) n = -1;
  if (record_bytes) {
    calls.push_back("read " + std::to_string(size) + " -> " +
                    (n < 0 ? std::string("failed") : std::to_string(n)));
  }
  if (n < 0) return fail("usb bulk read failed");
  std::copy(unread_.begin(), unread_.begin() + n, data);
  unread_.erase(unread_.begin(), unread_.begin() + n);
  return n;
}

int FakeFtdiCalls::read_pins(std::uint8_t* pins_out) {
  ++transfers;
  calls.push_back("pins");
  if (!is_open || unplugged) return fail("read pins failed");
  if (answer("pins") < 0) return fail("read pins failed");
  *pins_out = pins;
  return 0;
}

std::vector<std::uint8_t> FakeFtdiCalls::all_written() const {
  std::vector<std::uint8_t> bytes;
  for (const auto& w : writes) bytes.insert(bytes.end(), w.begin(), w.end());
  return bytes;
}

}  // namespace ddsvfo
