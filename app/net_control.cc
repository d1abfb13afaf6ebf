// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/net_control.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/main_loop.h"
#include "console/console.h"
#include "console/wait_source.h"
#include "core/settings.h"
#include "core/station.h"
#include "net/rig_state.h"
#include "net/rigctl_server.h"
#include "ui/main_screen.h"

namespace ddsvfo {

// What a client sees of the VFO: the settings record as the screen shows it.
class NetControl::Rig final : public RigState {
 public:
  void attach(Station& station, MainLoop& loop) {
    station_ = &station;
    loop_ = &loop;
  }

  int selected_vfo() const override { return station_->settings.selected_vfo; }
  std::int64_t frequency_hz(int vfo) const override { return station_->settings.frequency[vfo]; }
  std::int64_t highest_frequency_hz(int vfo) const override {
    return station_->highest_kept_frequency(vfo);
  }
  bool output_fits(int vfo, std::int64_t hz) const override {
    return station_->output_fits(vfo, static_cast<std::int32_t>(hz));
  }
  bool external_selection() const override { return station_->settings.external_select; }
  bool modal() const override { return !loop_->waiting(); }
  RigMode mode(int vfo) const override { return modes_[vfo]; }
  bool split() const override { return station_->transmit.split; }
  int tx_vfo() const override { return station_->transmit.tx_vfo; }
  bool ptt() const override { return station_->transmit.ptt; }
  std::int64_t tuning_step_hz() const override { return loop_->last_tuning_step_hz(); }
  std::string info() const override { return info_; }

  void set_info(std::string info) { info_ = std::move(info); }

  // Each set is an event of the main loop, with its pass, so that the reply
  // goes out once the DDS produces the new frequency.
  void set_frequency_hz(int vfo, std::int64_t hz) override {
    station_->settings.frequency[vfo] = static_cast<std::int32_t>(hz);
    loop_->run_pass();
  }
  void select_vfo(int vfo) override {
    station_->settings.selected_vfo = static_cast<std::uint8_t>(vfo);
    loop_->run_pass();
  }
  void set_mode(int vfo, const RigMode& mode) override {
    modes_[vfo] = mode;
    loop_->run_pass();
  }
  void set_split(bool on, int vfo) override {
    Transmit& transmit = station_->transmit;
    if (!on) transmit.ptt = false;  // the pass loads the receive VFO
    transmit.split = on;
    transmit.tx_vfo = static_cast<std::uint8_t>(vfo);
    loop_->run_pass();
  }
  void set_ptt(bool on) override {
    if (!on && !loop_->waiting()) {
      // The client that keyed has gone while a modal screen holds the
      // display: the DDS goes back to the receive VFO now, and the pass
      // after the modal screen draws it.
      loop_->end_transmission();
      return;
    }
    station_->transmit.ptt = on;
    loop_->run_pass();
  }

 private:
  // Set by attach, before the first wait serves a client.
  Station* station_ = nullptr;
  MainLoop* loop_ = nullptr;
  // The modes live here only: the settings file has no room for them.
  RigMode modes_[kVfoCount];
  // What get_info answers: the program's name and version.
  std::string info_ = "ddsvfo";
};

namespace {

using Clock = std::chrono::steady_clock;

// How long the waits keep looking without sleeping after a client was heard
// from. A client that waits for each reply sends its next line within
// microseconds of it; a wait that sleeps meanwhile costs a wake-up of the
// process, which on loopback takes as long as the rest of the round trip.
// Clients that poll (every 100 ms or so) cost a tenth of a millisecond each.
constexpr auto kLookAgain = std::chrono::microseconds(100);

}  // namespace

class NetControl::Source final : public WaitSource {
 public:
  explicit Source(NetControl& control) : control_(control) {}

  void add_watches(std::vector<pollfd>& watches) override {
    if (control_.server_) control_.server_->add_poll_fds(watches);
  }
  bool work_pending() override {
    return control_.server_ &&
           (control_.server_->has_buffered_lines() || Clock::now() < look_again_until_);
  }
  void handle_ready(std::span<const pollfd> watches) override {
    // Keys first: the main loop or the modal screen takes the key now, and
    // the next wait (which does not block while lines wait) serves the
    // clients. The descriptors stay ready until then.
    if (control_.console_->key_available() || !control_.server_) return;
    const RigctlActivity activity = control_.server_->handle(watches);
    if (control_.event_sink_) {
      for (const std::string& line : activity.events) control_.event_sink_(line);
    }
    for (const pollfd& watch : watches) {
      if (watch.revents != 0) look_again_until_ = Clock::now() + kLookAgain;
    }
    // A modal screen is not to be drawn over; the pass after it draws the line.
    if (activity.clients_changed && control_.loop_->waiting()) control_.draw_status();
  }

 private:
  NetControl& control_;
  Clock::time_point look_again_until_;
};

NetControl::NetControl() : rig_(std::make_unique<Rig>()), source_(std::make_unique<Source>(*this)) {}

NetControl::~NetControl() {
  if (attached_) console_->remove_wait_source(source_.get());
}

Status NetControl::start(std::string_view address, std::string_view version) {
  rig_->set_info("ddsvfo " + std::string(version));
  // One line per client per wake-up: a key that comes while the clients are
  // served waits for at most one line of each, not for a batch; a client
  // that waits for each reply loses nothing by it.
  server_ = std::make_unique<RigctlServer>(*rig_, RigctlLimits{.lines_per_client = 1});
  Status status = server_->listen(address);
  if (!status.ok()) server_.reset();
  return status;
}

void NetControl::attach(Console& console, Station& station, MainLoop& loop) {
  if (!server_) return;
  console_ = &console;
  rig_->attach(station, loop);
  loop_ = &loop;
  loop.set_network(this);
  console_->add_wait_source(source_.get());
  attached_ = true;
}

void NetControl::stop() {
  if (attached_) console_->remove_wait_source(source_.get());
  attached_ = false;
  server_.reset();
}

std::string NetControl::status_text() const {
  if (!server_) return "";
  const int clients = server_->client_count();
  return "rigctld on " + server_->address_text() + ", " + std::to_string(clients) +
         (clients == 1 ? " client" : " clients");
}

void NetControl::draw_status() {
  if (server_ && loop_ != nullptr) loop_->screen().draw_network_line(status_text());
}

}  // namespace ddsvfo
