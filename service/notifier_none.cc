// SPDX-License-Identifier: GPL-3.0-or-later
// The notifier of a build without libsystemd: a service manager that asked
// for notifications gets none (systemd then takes the start for a failure
// after its timeout: such a build wants Type=simple).
#include "service/service_notifier.h"

namespace ddsvfo {

namespace {

class SilentNotifier final : public ServiceNotifier {
 public:
  Status notify(std::string_view) override { return Status::OK(); }
};

}  // namespace

std::unique_ptr<ServiceNotifier> make_service_notifier() { return std::make_unique<SilentNotifier>(); }

bool service_notifications_built() { return false; }

}  // namespace ddsvfo
