#include "port/fake_gpiod_calls.h"

#include <cerrno>

namespace ddsvfo {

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

}  // namespace

int FakeGpiodCalls::answer(const std::string& operation) {
  auto it = answers.find(operation);
  if (it == answers.end() || it->second.empty()) return 0;
  const int r = it->second.front();
  it->second.pop_front();
  return r;
}

int FakeGpiodCalls::open_chip(const std::string& name) {
  calls.push_back("open " + name);
  const int r = answer("open");
  if (r < 0) return r;
  open_chips.insert(next_chip_);
  return next_chip_++;
}

int FakeGpiodCalls::chip_lines(int) { return lines; }

void FakeGpiodCalls::close_chip(int chip) {
  calls.push_back("close " + std::to_string(chip));
  open_chips.erase(chip);
}

int FakeGpiodCalls::request_lines(int chip, const GpioLineRequest& request,
                                  const std::string&) {
  std::string text = "request " + std::to_string(chip);
  if (request.output) {
    text += " out " + joined(request.offsets) + " levels " + joined(request.levels);
  } else {
    text += std::string(" in") + (request.pull_up ? " pull-up " : " ") + joined(request.offsets);
  }
  calls.push_back(text);
  if (!open_chips.count(chip)) return -EBADF;
  for (unsigned offset : request.offsets) {
    if (offset >= static_cast<unsigned>(lines)) return -EINVAL;
  }
  const int r = answer("request");
  if (r < 0) return r;
  requests.push_back(request);
  const int handle = static_cast<int>(requests.size() - 1);
  held_requests.insert(handle);
  return handle;
}

void FakeGpiodCalls::release_lines(int request) {
  calls.push_back("release " + std::to_string(request));
  held_requests.erase(request);
}

int FakeGpiodCalls::set_levels(int request, const std::vector<int>& levels) {
  ++set_count;
  if (record_sets) {
    calls.push_back("set " + std::to_string(request) + " " + joined(levels));
    sets.push_back(levels);
  }
  if (!held_requests.count(request)) return -EBADF;
  return answer("set");
}

int FakeGpiodCalls::get_levels(int request, std::vector<int>* levels) {
  ++get_count;
  calls.push_back("get " + std::to_string(request));
  if (!held_requests.count(request)) return -EBADF;
  const int r = answer("get");
  if (r < 0) return r;
  levels->clear();
  for (unsigned offset : requests[static_cast<std::size_t>(request)].offsets) {
    const auto it = inputs.find(offset);
    levels->push_back(it == inputs.end() ? 1 : it->second);
  }
  return 0;
}

}  // namespace ddsvfo
