// SPDX-License-Identifier: GPL-3.0-or-later
// The notifier against a service manager's socket of the test's own: a
// datagram socket named by NOTIFY_SOCKET, as systemd makes it.
#include "service/service_notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "testing/scratch_directory.h"

namespace ddsvfo {
namespace {

// NOTIFY_SOCKET for one test, unset again at the end.
class NotifySocketVariable {
 public:
  explicit NotifySocketVariable(const std::string& value) { setenv("NOTIFY_SOCKET", value.c_str(), 1); }
  ~NotifySocketVariable() { unsetenv("NOTIFY_SOCKET"); }
};

// A bound datagram socket at `path`, or -1.
int manager_socket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The next datagram waiting on `fd`, "" when none is.
std::string datagram(int fd) {
  char buffer[1024];
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

TEST(ServiceNotifier, SendsTheStateInOneDatagram) {
  if (!service_notifications_built()) GTEST_SKIP() << "built without libsystemd: nothing to send";
  ScratchDirectory dir;
  const std::string path = dir.file("notify");
  const int fd = manager_socket(path);
  ASSERT_GE(fd, 0);
  NotifySocketVariable variable(path);
  const auto notifier = make_service_notifier();
  EXPECT_TRUE(notifier->notify("READY=1\nSTATUS=VFO A 7.074000 MHz").ok());
  EXPECT_TRUE(notifier->notify("STOPPING=1").ok());
  EXPECT_EQ(datagram(fd), "READY=1\nSTATUS=VFO A 7.074000 MHz");
  EXPECT_EQ(datagram(fd), "STOPPING=1");
  close(fd);
}

TEST(ServiceNotifier, SaysWhyAManagerThatAskedCannotBeTold) {
  if (!service_notifications_built()) GTEST_SKIP() << "built without libsystemd: nothing to send";
  ScratchDirectory dir;
  NotifySocketVariable variable(dir.file("gone"));
  const Status status = make_service_notifier()->notify("READY=1");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "cannot notify the service manager: No such file or directory");
}

TEST(ServiceNotifier, TellsNobodyWhereNoManagerAsked) {
  unsetenv("NOTIFY_SOCKET");
  EXPECT_TRUE(make_service_notifier()->notify("READY=1").ok());
}

}  // namespace
}  // namespace ddsvfo
