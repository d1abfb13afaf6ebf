// SPDX-License-Identifier: GPL-3.0-or-later
// The printer port through the kernel's ppdev driver (/dev/parportN), the
// default method: members of group lp may use it without root. The device
// for a port is found by its base address in the proc tree:
//   <proc>/sys/dev/parport/parportN/base-addr   "888\t1912\n" (decimal base,
//   then the ECR base or 0); the entry "default" is not a port.
// A claimed port is released and closed when another one is selected and
// when the backend goes.
#ifndef DDSVFO_PORT_PORT_PPDEV_H_
#define DDSVFO_PORT_PORT_PPDEV_H_

#include <cstdint>
#include <memory>
#include <string>

#include "port/port_backends.h"
#include "port/port_io.h"
#include "port/sys_calls.h"

namespace ddsvfo {

// The /dev/parportN whose base address (first number of its base-addr file
// under `proc_root`) is `base`; "" when there is none. The lowest N wins.
std::string find_parport_device(const std::string& proc_root, std::uint16_t base);

// The backend of --port=ppdev over the real system calls and /proc; its
// option "device" names the PpdevPort's `device`.
Status make_ppdev_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend);

class PpdevPort : public PortBackend {
 public:
  // `proc_root` stands for /proc. A non-empty `device` is used for every
  // port whatever its address (cards at other addresses).
  PpdevPort(SysCalls& sys, std::string proc_root, std::string device);
  ~PpdevPort() override;
  PpdevPort(const PpdevPort&) = delete;
  PpdevPort& operator=(const PpdevPort&) = delete;

  // Opens and claims the port's device (exclusively where the kernel
  // allows), data lines as outputs. Keeps an open device that is asked for
  // again; releases and closes the previous one otherwise.
  Status select_port(const PrinterPort& port) override;
  // PPWDATA; dropped when no device is claimed. A failed write (the port
  // went away: a card or USB adapter removed, the driver unloaded) releases
  // the device; the next selection claims it afresh or says why it cannot.
  void write_data(std::uint8_t value) override;
  // PPRSTATUS; 0xFF when no device is claimed. A failed read releases the
  // device as a failed write does, and reads 0xFF.
  std::uint8_t read_status() override;
  // The claimed device, "/dev/parport0 (ppdev)"; else "not available: " and
  // why ("/dev/parport0: stopped answering (No such device)").
  std::string describe() const override;
  bool available() const override { return fd_ >= 0; }

 private:
  void release();
  // Gives the device up after a call on it failed with -errno `error`.
  void stopped(int error);
  // Opens and claims `device`; 0 on success, else the errno value of the
  // call that failed, ENOTTY for a file that is no ppdev device (which is
  // sent no request).
  [[nodiscard]] int claim(const std::string& device);

  SysCalls& sys_;
  std::string proc_root_;
  std::string device_override_;
  std::string device_;  // the claimed device, "" when none
  int fd_ = -1;
  std::string problem_ = "no port selected";  // why the last selection failed
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_PPDEV_H_
