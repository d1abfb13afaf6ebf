// SPDX-License-Identifier: GPL-3.0-or-later
// The whole settings load, then the exit save, through the file seam: an
// in-memory directory whose SETTINGS.VFO is missing, a regular file of any
// content and size (to a gigabyte), a FIFO, a device, a directory or a link,
// with any of the file system's steps failing and reads cut into any sizes.
//
// Checked: nothing ever waits (a FIFO or device opened without O_NONBLOCK,
// or read at all, aborts); the record in use is always inside the model's
// ranges; a readable regular file of 112 bytes or more gives its first 112
// bytes (checked), anything else the defaults; whenever a line says the
// settings are saved the file holds exactly the record; a file that could
// not be opened or read is never written over; no descriptor but the lock's
// stays open, and none once the run is over; no temporary file stays behind;
// what is not a regular file keeps its kind; a saved file loads back
// unchanged and silently.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "core/settings.h"
#include "core/settings_image.h"
#include "core/station.h"
#include "store/file_system.h"
#include "store/settings_check.h"
#include "app/settings_report.h"
#include "store/settings_file.h"

namespace {

using namespace ddsvfo;
using Bytes = std::vector<std::uint8_t>;

// Names the property that failed, then aborts (a finding).
#define check(...)                                                            \
  do {                                                                              \
    if (!(__VA_ARGS__)) {                                                           \
      std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #__VA_ARGS__); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

int fail_with(int error) {
  errno = error;
  return -1;
}

struct Node {
  enum Kind { kRegular, kFifo, kDevice, kDirectory, kLink } kind = kRegular;
  mode_t mode = 0644;
  std::vector<std::uint8_t> data;  // a regular file's first bytes,
  std::uint64_t tail = 0;          // then this many zero bytes
  std::string target;              // a link's
  std::uint64_t size() const { return data.size() + tail; }
};

struct Faults {
  bool open_for_reading = false, open_for_writing = false, create = false, no_inodes = false;
  bool read = false, write = false, short_write = false, file_sync = false;
  bool rename = false, rename_refused = false, writable_check = false;
  std::size_t read_chunk = 112;  // at most this many bytes per read
};

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::shared_ptr<Node>> names;
  Faults faults;

  std::size_t open_descriptors() const { return open_.size(); }

  // The node a path reaches through links; null if none.
  std::shared_ptr<Node> follow(std::string path, bool* loop = nullptr) const {
    for (int hop = 0; hop < 40; ++hop) {
      const auto it = names.find(path);
      if (it == names.end()) return nullptr;
      if (it->second->kind != Node::kLink) return it->second;
      path = it->second->target;
    }
    if (loop != nullptr) *loop = true;
    return nullptr;
  }

  int open(const char* path, int flags, mode_t mode) override {
    const std::string name = path;
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if ((flags & O_DIRECTORY) != 0) {
      if (name != "." && name != "/dev") return fail_with(ENOENT);
      return add(std::make_shared<Node>(Node{Node::kDirectory, 0755, {}, 0, {}}), false);
    }
    if ((flags & O_CREAT) != 0) {
      if (faults.create) return fail_with(EACCES);
      if (faults.no_inodes) return fail_with(ENOSPC);
      if (names.count(name) != 0) {
        if ((flags & O_EXCL) != 0) return fail_with(EEXIST);
      } else {
        names[name] = std::make_shared<Node>(Node{Node::kRegular, mode & 0777, {}, 0, {}});
        return add(names[name], writing);
      }
    } else if (writing && faults.open_for_writing) {
      return fail_with(EACCES);
    } else if (!writing && faults.open_for_reading) {
      return fail_with(EACCES);
    }
    const auto direct = names.find(name);
    if (direct != names.end() && direct->second->kind == Node::kLink && (flags & O_NOFOLLOW) != 0) {
      return fail_with(ELOOP);
    }
    bool loop = false;
    const std::shared_ptr<Node> node = follow(name, &loop);
    if (node == nullptr) return fail_with(loop ? ELOOP : ENOENT);
    switch (node->kind) {
      case Node::kFifo:
      case Node::kDevice:
        // Such an open may wait for ever (a FIFO without a writer).
        check((flags & O_NONBLOCK) != 0);
        if (node->kind == Node::kFifo && writing) return fail_with(ENXIO);  // no reader
        break;
      case Node::kDirectory:
        if (writing) return fail_with(EISDIR);
        break;
      default:
        if (writing && (node->mode & 0200) == 0) return fail_with(EACCES);
        break;
    }
    return add(node, writing);
  }

  ssize_t read(int fd, void* buffer, std::size_t size) override {
    Open& f = get(fd);
    if (f.node->kind == Node::kDirectory) return fail_with(EISDIR);
    // A FIFO or a device is refused before any read.
    check(f.node->kind == Node::kRegular);
    if (faults.read) return fail_with(EIO);
    const Node& node = *f.node;
    std::size_t n = std::min(size, faults.read_chunk);
    if (f.offset >= node.size()) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, node.size() - f.offset));
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t at = f.offset + i;
      out[i] = at < node.data.size() ? node.data[at] : 0;
    }
    f.offset += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(int fd, const void* data, std::size_t size) override {
    Open& f = get(fd);
    check(f.writable && f.node->kind == Node::kRegular);
    if (faults.write) return fail_with(EIO);
    if (faults.short_write) size /= 2;
    Node& node = *f.node;
    const std::uint64_t end = f.offset + size;
    if (end > node.data.size()) {
      const std::uint64_t grow = end - node.data.size();
      node.tail -= std::min(node.tail, grow);
      node.data.resize(end, 0);
    }
    std::copy_n(static_cast<const std::uint8_t*>(data), size, node.data.begin() + f.offset);
    f.offset = end;
    return static_cast<ssize_t>(size);
  }

  int fsync(int fd) override {
    if (get(fd).node->kind == Node::kRegular && faults.file_sync) return fail_with(EIO);
    return 0;
  }

  int close(int fd) override {
    check(open_.erase(fd) == 1);
    return 0;
  }

  int fstat(int fd, struct stat* info) override {
    describe(*get(fd).node, info);
    return 0;
  }

  int ftruncate(int fd, off_t length) override {
    Open& f = get(fd);
    check(f.writable && f.node->kind == Node::kRegular && length >= 0);
    Node& node = *f.node;
    const auto size = static_cast<std::uint64_t>(length);
    if (size <= node.data.size()) {
      node.data.resize(size);
      node.tail = 0;
    } else {
      node.tail = size - node.data.size();
    }
    return 0;
  }

  int fchmod(int fd, mode_t mode) override {
    get(fd).node->mode = mode & 07777;
    return 0;
  }
  int fchown(int fd, uid_t, gid_t) override {
    get(fd);
    return 0;
  }
  // One process: the lock is always had.
  int flock(int fd, int) override {
    get(fd);
    return 0;
  }

  int rename(const char* from, const char* to) override {
    if (faults.rename) return fail_with(EIO);
    if (faults.rename_refused) return fail_with(EPERM);
    const auto it = names.find(from);
    if (it == names.end()) return fail_with(ENOENT);
    const std::shared_ptr<Node> node = it->second;
    names.erase(it);
    names[to] = node;
    return 0;
  }

  int unlink(const char* path) override {
    return names.erase(path) == 1 ? 0 : fail_with(ENOENT);
  }

  int lstat(const char* path, struct stat* info) override {
    const auto it = names.find(path);
    if (it == names.end()) return fail_with(ENOENT);
    describe(*it->second, info);
    return 0;
  }

  ssize_t readlink(const char* path, char* buffer, std::size_t size) override {
    const auto it = names.find(path);
    if (it == names.end()) return fail_with(ENOENT);
    if (it->second->kind != Node::kLink) return fail_with(EINVAL);
    const std::string& target = it->second->target;
    const std::size_t n = std::min(size, target.size());
    std::copy_n(target.begin(), n, buffer);
    return static_cast<ssize_t>(n);
  }

  int check_writable(const char* path) override {
    if (faults.writable_check) return fail_with(EACCES);
    const std::shared_ptr<Node> node = follow(path);
    if (node == nullptr) return fail_with(ENOENT);
    return (node->mode & 0200) != 0 ? 0 : fail_with(EACCES);
  }

  int read_directory(const char* directory, std::vector<std::string>* entries) override {
    if (std::string(directory) != ".") return fail_with(ENOENT);
    entries->clear();
    for (const auto& entry : names) {
      if (entry.first.find('/') == std::string::npos) entries->push_back(entry.first);
    }
    return 0;
  }

 private:
  struct Open {
    std::shared_ptr<Node> node;
    bool writable;
    std::uint64_t offset = 0;
  };

  static void describe(const Node& node, struct stat* info) {
    *info = {};
    static const mode_t kKinds[] = {S_IFREG, S_IFIFO, S_IFCHR, S_IFDIR, S_IFLNK};
    info->st_mode = kKinds[node.kind] | node.mode;
    info->st_size = static_cast<off_t>(node.size());
    info->st_uid = ::geteuid();
    info->st_gid = ::getegid();
  }

  int add(std::shared_ptr<Node> node, bool writable) {
    const int fd = next_fd_++;
    open_[fd] = Open{std::move(node), writable, 0};
    return fd;
  }
  Open& get(int fd) {
    const auto it = open_.find(fd);
    check(it != open_.end());
    return it->second;
  }

  std::map<int, Open> open_;
  int next_fd_ = 100;
};

std::vector<std::string> screen_lines(const Screen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string text = screen.trimmed_row_text(row);
    if (!text.empty()) lines.push_back(std::move(text));
  }
  return lines;
}

bool said_saved(const Screen& screen) {
  const std::string saved = std::string("All settings are now saved in file ") + kSettingsFileName + ".";
  const auto lines = screen_lines(screen);
  return std::find(lines.begin(), lines.end(), saved) != lines.end();
}

Bytes image_bytes(const VfoSettings& record) {
  const SettingsImage image = encode_settings(record);
  return Bytes(image.begin(), image.end());
}

// Every save that said so left exactly the record behind the name.
void check_saved_file(const MemoryFileSystem& fs, const VfoSettings& settings, bool saved) {
  if (!saved) return;
  const std::shared_ptr<Node> node = fs.follow(kSettingsFileName);
  check(node != nullptr && node->kind == Node::kRegular && node->tail == 0);
  check(node->data == image_bytes(settings));
}

// A save never leaves its own temporary file; one that got as far as
// saving has also removed those of the killed saves before it.
void check_no_temporary_left(const MemoryFileSystem& fs, bool saved) {
  const std::string own = ".tmp-" + std::to_string(::getpid()) + "-";
  for (const auto& entry : fs.names) {
    check(entry.first.find(own) == std::string::npos);
    if (saved) check(entry.first.find(".tmp-") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  MemoryFileSystem fs;
  Faults& f = fs.faults;
  f.open_for_reading = in.ConsumeBool();
  f.open_for_writing = in.ConsumeBool();
  f.create = in.ConsumeBool();
  f.no_inodes = in.ConsumeBool();
  f.read = in.ConsumeBool();
  f.write = in.ConsumeBool();
  f.short_write = in.ConsumeBool();
  f.file_sync = in.ConsumeBool();
  f.rename = in.ConsumeBool();
  f.rename_refused = in.ConsumeBool();
  f.writable_check = in.ConsumeBool();
  f.read_chunk = in.ConsumeIntegralInRange<std::size_t>(1, 200);
  const int kind = in.ConsumeIntegralInRange(0, 8);
  const mode_t mode = in.ConsumeBool() ? 0644 : 0444;
  const std::uint64_t tail = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint64_t>(0, 1u << 30) : 0;
  const int abandoned = in.ConsumeIntegralInRange(0, 2);
  auto regular = std::make_shared<Node>();
  regular->mode = mode;
  regular->data = in.ConsumeRemainingBytes<std::uint8_t>();
  regular->tail = tail;
  const Bytes content = regular->data;
  const std::uint64_t size_before = regular->size();

  std::shared_ptr<Node> special;  // what must keep its kind
  switch (kind) {
    case 0: break;  // missing
    case 1: fs.names[kSettingsFileName] = regular; break;
    case 2: special = std::make_shared<Node>(Node{Node::kFifo, 0644, {}, 0, {}}); break;
    case 3: special = std::make_shared<Node>(Node{Node::kDevice, 0666, {}, 0, {}}); break;
    case 4: special = std::make_shared<Node>(Node{Node::kDirectory, 0755, {}, 0, {}}); break;
    case 5:  // a link to a regular file
      fs.names[kSettingsFileName] = std::make_shared<Node>(Node{Node::kLink, 0777, {}, 0, "real"});
      fs.names["real"] = regular;
      break;
    case 6:  // a link to a device elsewhere
      fs.names[kSettingsFileName] = std::make_shared<Node>(Node{Node::kLink, 0777, {}, 0, "/dev/zero"});
      special = std::make_shared<Node>(Node{Node::kDevice, 0666, {}, 0, {}});
      fs.names["/dev/zero"] = special;
      break;
    case 7:  // a link to itself
      fs.names[kSettingsFileName] = std::make_shared<Node>(Node{Node::kLink, 0777, {}, 0, kSettingsFileName});
      break;
    default:  // a dangling link
      fs.names[kSettingsFileName] = std::make_shared<Node>(Node{Node::kLink, 0777, {}, 0, "real"});
      break;
  }
  if (special != nullptr && kind != 6) fs.names[kSettingsFileName] = special;
  // Temporary files of saves killed earlier, named after the file a save
  // writes, by process ids that no Linux system gives out (above the
  // largest pid_max).
  const std::string written = (kind == 5 || kind == 8) ? "real" : kSettingsFileName;
  for (int i = 1; i <= abandoned; ++i) {
    fs.names[written + ".tmp-" + std::to_string(4194304 + i) + "-0"] = std::make_shared<Node>();
  }
  const Node::Kind special_kind = special != nullptr ? special->kind : Node::kRegular;

  MemoryConsole terminal;
  Console console(&terminal);
  Station station;
  const VfoSettings& settings = station.settings;
  auto file = std::make_unique<SettingsFile>(fs);

  load_and_report_settings(console, *file, station);

  VfoSettings in_use = settings;
  check(!replace_out_of_model_values(in_use));
  const bool readable = (kind == 1 || kind == 5) && !f.open_for_reading && !f.read &&
                        size_before >= 112;
  if (readable) {
    SettingsImage image{};
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = i < content.size() ? content[i] : 0;
    VfoSettings expected = decode_settings(image);
    const bool repaired = replace_out_of_model_values(expected);
    check(image_bytes(settings) == image_bytes(expected));
    check(station.defaults_installed == repaired);
  } else {
    check(image_bytes(settings) == image_bytes(default_settings()));
    check(station.defaults_installed);
  }
  bool saved = said_saved(console.screen());
  check_saved_file(fs, settings, saved);
  check(fs.open_descriptors() <= 1);
  check_no_temporary_left(fs, saved);

  // The exit save, under the same faults.
  console.clear();
  save_and_report_settings(console, *file, settings);
  saved = said_saved(console.screen());
  check_saved_file(fs, settings, saved);
  check(fs.open_descriptors() <= 1);
  check_no_temporary_left(fs, saved);
  if (special != nullptr) check(special->kind == special_kind && !saved);

  // What a save wrote loads back as it was, without a word.
  if (saved) {
    fs.faults = Faults{};
    const VfoSettings saved = settings;
    console.clear();
    Station again;
    load_and_report_settings(console, *file, again);
    check(image_bytes(again.settings) == image_bytes(saved));
    check(!again.defaults_installed && screen_lines(console.screen()).empty());
  }

  // A file that could not be read was left as it was, whatever came after.
  if ((kind == 1 || kind == 5) && (f.open_for_reading || f.read)) {
    check(regular->data == content && regular->tail == tail);
  }
  file.reset();
  check(fs.open_descriptors() == 0);
  return 0;
}
