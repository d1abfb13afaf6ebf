// SPDX-License-Identifier: GPL-3.0-or-later
// A printer port without hardware: writes go nowhere (a trace may record
// them), and the status register reads from a small text file so that the
// external VFO selector can be tried by hand.
#ifndef DDSVFO_PORT_PORT_SIM_H_
#define DDSVFO_PORT_PORT_SIM_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "port/port_backends.h"
#include "port/port_io.h"

namespace ddsvfo {

// The longest status text: "0x30" with room for blanks and a line end. Only
// this much of the file, and one byte more, is ever read.
inline constexpr std::size_t kMaxStatusText = 32;

// The status byte in `text`, the start of the status file: hexadecimal with
// 0x ("0x30") or decimal ("48"), surrounding white space allowed. 0xFF
// (nothing connected, pins high) for anything else, a value above 255 or a
// text longer than kMaxStatusText.
std::uint8_t parse_status_text(std::string_view text);

// The backend of --port=sim; its option "status-file" names the SimPort's
// `status_file`.
Status make_sim_port(const PortBackendValues& values, std::unique_ptr<PortBackend>* backend);

class SimPort : public PortBackend {
 public:
  // How often, at most, the status file's name is looked up again to see
  // whether it now names another file (replaced, removed, created).
  static constexpr int kLookUpMs = 100;

  // `status_file` "" means no file: every status read gives 0xFF. The file
  // is looked up at the first read and then at most every `look_up_ms`
  // (0: at every read).
  explicit SimPort(std::string status_file, int look_up_ms = kLookUpMs);
  ~SimPort() override;
  SimPort(const SimPort&) = delete;
  SimPort& operator=(const SimPort&) = delete;

  // Every port is reachable.
  Status select_port(const PrinterPort&) override {
    selected_ = true;
    return Status::OK();
  }
  void write_data(std::uint8_t) override {}
  // The start of the status file as it is now (one pread of the file kept
  // open, never a wait), parsed. 0xFF when the name reaches no regular file
  // (missing, a directory, a FIFO, a device) or it cannot be read.
  std::uint8_t read_status() override;
  std::string describe() const override { return "simulated"; }
  // An inotify descriptor on the status file's folder: ready after the file
  // was written, renamed over, removed or made again (or another file of the
  // folder changed: a look finds the same status). Without a file it is
  // never ready, the pins never change. -1 where inotify cannot watch the
  // folder: then the status is polled, and a new file is found within
  // look_up_ms.
  int status_change_descriptor() override { return inotify_fd_; }
  // Takes the descriptor's events; the next read looks the name up again.
  void take_status_change() override;

 private:
  using Clock = std::chrono::steady_clock;
  // Keeps `fd_` on the file the name reaches now, or closes it.
  void look_up();
  void close_file();

  std::string status_file_;
  std::chrono::milliseconds look_up_interval_;
  Clock::time_point next_look_up_{};  // the first read looks
  int fd_ = -1;
  int inotify_fd_ = -1;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool selected_ = false;
};

}  // namespace ddsvfo

#endif  // DDSVFO_PORT_PORT_SIM_H_
