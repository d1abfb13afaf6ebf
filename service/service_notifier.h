// SPDX-License-Identifier: GPL-3.0-or-later
// What a run as a system service tells the service manager: that it is
// ready, what it is doing, that it is stopping (systemd's Type=notify
// protocol, sd_notify(3)). A build with libsystemd sends the notifications
// where the manager asked for them (NOTIFY_SOCKET in the environment); a
// build without it, or a run that nobody started as a service, tells nobody.
#ifndef DDSVFO_SERVICE_SERVICE_NOTIFIER_H_
#define DDSVFO_SERVICE_SERVICE_NOTIFIER_H_

#include <memory>
#include <string_view>

#include "base/status.h"

namespace ddsvfo {

class ServiceNotifier {
 public:
  virtual ~ServiceNotifier() = default;
  // Sends `state`, assignments one a line ("READY=1\nSTATUS=7.074000 MHz"),
  // in one datagram. OK when it went, and when no manager asked; IOError
  // "cannot notify the service manager: REASON" when one asked and cannot
  // be told (its socket gone).
  virtual Status notify(std::string_view state) = 0;
};

// The build's notifier: libsystemd's sd_notify, or one that tells nobody.
std::unique_ptr<ServiceNotifier> make_service_notifier();

// Whether this build can notify (it found libsystemd).
bool service_notifications_built();

}  // namespace ddsvfo

#endif  // DDSVFO_SERVICE_SERVICE_NOTIFIER_H_
