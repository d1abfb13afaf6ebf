// SPDX-License-Identifier: GPL-3.0-or-later
#include "port/port_ppdev.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <linux/major.h>
#include <linux/parport.h>
#include <linux/ppdev.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "port/port_messages.h"

namespace ddsvfo {

namespace {

// The N of "parportN", or -1 for any other name ("default").
int parport_number(const std::string& name) {
  const std::string prefix = "parport";
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
  int number = 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9' || number > 9999) return -1;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

// The first decimal number of a base-addr file, or -1.
long read_base_address(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text, '\t')) return -1;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || value < 0) return -1;
  return value;
}

// What usually helps when a ppdev call fails with `error`, as the end of
// the operator's line; "" when nothing in particular does. `named`: the
// device came from --device, not from the proc tree.
const char* fix_for(int error, bool named) {
  switch (error) {
    // A port in the proc tree without its device: ppdev is not loaded.
    case ENOENT: return named ? " (the file that --device names)" : " (modprobe ppdev)";
    case EACCES:
    case EPERM: return " (add yourself to group lp)";
    case ENXIO:
    case ENODEV: return " (no port behind it: check the port is enabled)";
    case EBUSY: return " (busy with the lp driver: rmmod lp)";
    default: return "";
  }
}

}  // namespace

std::string find_parport_device(const std::string& proc_root, std::uint16_t base) {
  const std::filesystem::path dir = std::filesystem::path(proc_root) / "sys/dev/parport";
  // With error codes throughout: a directory that fails half-way through
  // ends the search, it does not throw.
  std::error_code ec;
  int best = -1;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const int number = parport_number(it->path().filename().string());
    if (number < 0) continue;
    if (read_base_address(it->path() / "base-addr") != long{base}) continue;
    if (best < 0 || number < best) best = number;
  }
  if (best < 0) return "";
  return "/dev/parport" + std::to_string(best);
}

Status make_ppdev_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend) {
  *backend = std::make_unique<WithOwnCalls<PpdevPort, SysCalls>>(
      make_system_calls(), "/proc", port_backend_value(values, "device"));
  return Status::OK();
}

PpdevPort::PpdevPort(SysCalls& sys, std::string proc_root, std::string device)
    : sys_(sys), proc_root_(std::move(proc_root)), device_override_(std::move(device)) {}

PpdevPort::~PpdevPort() { release(); }

Status PpdevPort::select_port(const PrinterPort& port) {
  std::string device = device_override_;
  if (device.empty()) device = find_parport_device(proc_root_, port.address);
  if (!device.empty() && device == device_ && fd_ >= 0) return Status::OK();
  release();
  if (device.empty()) {
    problem_ = std::string("no /dev/parport device at ") + port.hex;
    return Status::NotFound(
        port_unavailable(port, problem_ + " (modprobe ppdev; check the port is enabled)"));
  }
  const int error = claim(device);
  if (error == ENOTTY) {
    problem_ = device + " is no parallel port";
    return Status::NotSupported(port_unavailable(
        port, problem_ + ": printer adapters (USB, /dev/lpN) cannot drive single pins; use a "
                         "/dev/parportN"));
  }
  if (error != 0) {
    problem_ = device + ": " + errno_text(error);
    return Status::IOError(
        port_unavailable(port, problem_ + fix_for(error, !device_override_.empty())));
  }
  return Status::OK();
}

std::string PpdevPort::describe() const {
  return fd_ >= 0 ? device_ + " (ppdev)" : port_not_available(problem_);
}

int PpdevPort::claim(const std::string& device) {
  // Only a ppdev device gets its requests: another driver could take them
  // for requests of its own.
  struct stat info {};
  const int found = sys_.stat(device, &info);
  if (found < 0) return -found;
  if (!S_ISCHR(info.st_mode) || major(info.st_rdev) != PP_MAJOR) return ENOTTY;
  int fd = sys_.open(device, O_RDWR);
  if (fd < 0) return -fd;

  // Exclusive access keeps other drivers off the port while we own it, but
  // the kernel refuses it (ENXIO) while lp is registered on the port; then
  // share the port, which needs a fresh open.
  const bool exclusive = sys_.ioctl(fd, PPEXCL, nullptr) == 0;
  int r = sys_.ioctl(fd, PPCLAIM, nullptr);
  if (r == -ENXIO && exclusive) {
    sys_.close(fd);
    fd = sys_.open(device, O_RDWR);
    if (fd < 0) return -fd;
    r = sys_.ioctl(fd, PPCLAIM, nullptr);
  }
  if (r < 0) {
    sys_.close(fd);
    return -r;
  }

  int direction = 0;  // data lines driven by the port
  r = sys_.ioctl(fd, PPDATADIR, &direction);
  if (r < 0) {
    sys_.ioctl(fd, PPRELEASE, nullptr);
    sys_.close(fd);
    return -r;
  }
  fd_ = fd;
  device_ = device;
  return 0;
}

void PpdevPort::release() {
  if (fd_ < 0) return;
  sys_.ioctl(fd_, PPRELEASE, nullptr);
  sys_.close(fd_);
  fd_ = -1;
  device_.clear();
}

void PpdevPort::stopped(int error) {
  const std::string device = device_;
  release();
  problem_ = device + ": stopped answering (" + errno_text(error) + ")";
}

void PpdevPort::write_data(std::uint8_t value) {
  if (fd_ < 0) return;
  if (const int r = sys_.ioctl(fd_, PPWDATA, &value); r < 0) stopped(-r);
}

std::uint8_t PpdevPort::read_status() {
  if (fd_ < 0) return 0xFF;
  unsigned char status = 0xFF;
  if (const int r = sys_.ioctl(fd_, PPRSTATUS, &status); r < 0) {
    stopped(-r);
    return 0xFF;
  }
  return status;
}

}  // namespace ddsvfo
