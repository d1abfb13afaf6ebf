// SPDX-License-Identifier: GPL-3.0-or-later
// The notifier of a build with libsystemd.
#include <systemd/sd-daemon.h>

#include <string>

#include "service/service_notifier.h"

namespace ddsvfo {

namespace {

class SystemdNotifier final : public ServiceNotifier {
 public:
  Status notify(std::string_view state) override {
    // sd_notify: > 0 sent, 0 with no NOTIFY_SOCKET, -errno on failure.
    const int sent = sd_notify(0, std::string(state).c_str());
    if (sent < 0) return Status::IOError("cannot notify the service manager", errno_text(-sent));
    return Status::OK();
  }
};

}  // namespace

std::unique_ptr<ServiceNotifier> make_service_notifier() { return std::make_unique<SystemdNotifier>(); }

bool service_notifications_built() { return true; }

}  // namespace ddsvfo
