#include "app/net_control.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/console.h"
#include "console/wait_source.h"
#include "core/settings.h"
#include "core/tuning.h"
#include "net/rig_state.h"
#include "net/rigctl_server.h"
#include "ui/main_screen.h"

namespace ddsvfo {

namespace {

// The modes live here only: the settings file has no room for them.
RigMode g_modes[kVfoCount];
// What get_info answers: the program's name and version.
std::string g_info = "ddsvfo";

// What a client sees of the VFO: the settings record as the screen shows it.
class ProgramRig final : public RigState {
 public:
  int selected_vfo() const override { return settings.selected_vfo; }
  std::int64_t frequency_hz(int vfo) const override { return settings.frequency[vfo]; }
  std::int64_t highest_frequency_hz(int vfo) const override { return highest_kept_frequency(vfo); }
  bool output_fits(int vfo, std::int64_t hz) const override {
    return ddsvfo::output_fits(vfo, static_cast<std::int32_t>(hz));
  }
  bool external_selection() const override { return settings.external_select; }
  bool modal() const override { return !main_loop_waiting(); }
  RigMode mode(int vfo) const override { return g_modes[vfo]; }
  bool split() const override { return transmit.split; }
  int tx_vfo() const override { return transmit.tx_vfo; }
  bool ptt() const override { return transmit.ptt; }
  std::int64_t tuning_step_hz() const override { return last_tuning_step_hz(); }
  std::string info() const override { return g_info; }

  // Each set is an event of the main loop, with its pass, so that the reply
  // goes out once the DDS produces the new frequency.
  void set_frequency_hz(int vfo, std::int64_t hz) override {
    settings.frequency[vfo] = static_cast<std::int32_t>(hz);
    run_pass();
  }
  void select_vfo(int vfo) override {
    settings.selected_vfo = static_cast<std::uint8_t>(vfo);
    run_pass();
  }
  void set_mode(int vfo, const RigMode& mode) override {
    g_modes[vfo] = mode;
    run_pass();
  }
  void set_split(bool on, int vfo) override {
    if (!on) transmit.ptt = false;  // the pass loads the receive VFO
    transmit.split = on;
    transmit.tx_vfo = static_cast<std::uint8_t>(vfo);
    run_pass();
  }
  void set_ptt(bool on) override {
    if (!on && !main_loop_waiting()) {
      // The client that keyed has gone while a modal screen holds the
      // display: the DDS goes back to the receive VFO now, and the pass
      // after the modal screen draws it.
      end_transmission();
      return;
    }
    transmit.ptt = on;
    run_pass();
  }
};

ProgramRig g_rig;
std::unique_ptr<RigctlServer> g_server;

using Clock = std::chrono::steady_clock;

// How long the waits keep looking without sleeping after a client was heard
// from. A client that waits for each reply sends its next line within
// microseconds of it; a wait that sleeps meanwhile costs a wake-up of the
// process, which on loopback takes as long as the rest of the round trip.
// Clients that poll (every 100 ms or so) cost a tenth of a millisecond each.
constexpr auto kLookAgain = std::chrono::microseconds(100);

class ServerSource final : public WaitSource {
 public:
  void add_watches(std::vector<pollfd>& watches) override {
    if (g_server) g_server->add_poll_fds(watches);
  }
  bool work_pending() override {
    return g_server && (g_server->has_buffered_lines() || Clock::now() < look_again_until_);
  }
  void handle_ready(std::span<const pollfd> watches) override {
    // Keys first: the main loop or the modal screen takes the key now, and
    // the next wait (which does not block while lines wait) serves the
    // clients. The descriptors stay ready until then.
    if (key_available() || !g_server) return;
    const RigctlActivity activity = g_server->handle(watches);
    for (const pollfd& watch : watches) {
      if (watch.revents != 0) look_again_until_ = Clock::now() + kLookAgain;
    }
    // A modal screen is not to be drawn over; the pass after it draws the line.
    if (activity.clients_changed && main_loop_waiting()) draw_network_status();
  }

 private:
  Clock::time_point look_again_until_;
};

ServerSource g_source;

}  // namespace

Status start_network_control(std::string_view address, std::string_view version) {
  g_info = "ddsvfo " + std::string(version);
  // One line per client per wake-up: a key that comes while the clients are
  // served waits for at most one line of each, not for a batch; a client
  // that waits for each reply loses nothing by it.
  g_server = std::make_unique<RigctlServer>(g_rig, RigctlLimits{.lines_per_client = 1});
  Status status = g_server->listen(address);
  if (!status.ok()) g_server.reset();
  return status;
}

void attach_network_control() {
  if (g_server) console_add_wait_source(&g_source);
}

void stop_network_control() {
  console_remove_wait_source(&g_source);
  g_server.reset();
}

std::string network_status_text() {
  if (!g_server) return "";
  const int clients = g_server->client_count();
  return "rigctld on " + g_server->address_text() + ", " + std::to_string(clients) +
         (clients == 1 ? " client" : " clients");
}

void draw_network_status() {
  if (g_server) draw_network_line(network_status_text());
}

}  // namespace ddsvfo
