// SPDX-License-Identifier: GPL-3.0-or-later
// Network control: the rigctld-compatible server of net/ over the program's
// own state, served by the program's one wait. Off unless the command line
// asks for it; then clients read and set the displayed frequency of the
// selected VFO, the VFO itself and a mode per VFO, and the main screen says
// where the server listens and how many clients it has.
//
// A set is served only while the main loop waits for its next event, never
// while a prompt, a help page or the start-up pause holds the screen (those
// answer sets with RPRT -9 and reads from the state as it is), and it runs
// the main loop's full pass before its reply is sent. A waiting key goes
// before the clients: a wait that finds one leaves their lines for later.
#ifndef DDSVFO_APP_NET_CONTROL_H_
#define DDSVFO_APP_NET_CONTROL_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "console/console.h"
#include "core/station.h"

namespace ddsvfo {

class MainLoop;
class RigctlServer;

class NetControl {
 public:
  NetControl();
  ~NetControl();
  NetControl(const NetControl&) = delete;
  NetControl& operator=(const NetControl&) = delete;

  // Listens on `address` (see RigctlServer::listen); get_info answers
  // "ddsvfo VERSION". Fails with one line naming the address and the
  // reason. Before the terminal is taken, so that a port in use is an error
  // of the command line.
  Status start(std::string_view address, std::string_view version);

  // Serves the clients over `station` and `loop` (whose passes the sets
  // run, and whose waiting() tells a set from a modal wait), and lets the
  // waits of `console` serve the server; nothing when it is off. All three
  // must outlive the network control.
  void attach(Console& console, Station& station, MainLoop& loop);

  // Closes every client, the listening socket and the descriptor kept
  // spare, so that the save at the end has descriptors even when clients
  // took all the others; the server is off afterwards and no longer in the
  // waits. Nothing when it is off.
  void stop();

  // Gives each line of the server's events (a client connected, gone or
  // refused, with its address) to `sink` as it happens; none by default.
  void set_event_sink(std::function<void(const std::string&)> sink) { event_sink_ = std::move(sink); }

  // "rigctld on 127.0.0.1:4532, 1 client", or "" when the server is off.
  std::string status_text() const;

  // Draws status_text on the loop's main screen; nothing when the server is
  // off, so that the screen is as it always was.
  void draw_status();

 private:
  class Rig;
  class Source;

  std::unique_ptr<Rig> rig_;
  std::unique_ptr<RigctlServer> server_;
  std::unique_ptr<Source> source_;
  MainLoop* loop_ = nullptr;
  Console* console_ = nullptr;
  std::function<void(const std::string&)> event_sink_;
  bool attached_ = false;  // the source is in the console's waits
};

}  // namespace ddsvfo

#endif  // DDSVFO_APP_NET_CONTROL_H_
