// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace ddsvfo {
namespace {

// Checks that a Status carries the right kind and message, and that quoted operator values are cut
// at the limit. The factory cases run through errno_text as callers would, so they also fix the
// system's wording for a few errno values, as Linux gives it in the C locale.
TEST(Status, DefaultIsSuccessWithoutAMessage) {
  const Status status;
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(status.code(), Status::Code::kOk);
  EXPECT_EQ(status.message(), "");
  EXPECT_TRUE(Status::OK().ok());
}

TEST(Status, FactoriesGiveTheirKindAndJoinContextAndDetail) {
  struct Case {
    Status status;
    Status::Code code;
    const char* message;
  } const kCases[] = {
      {Status::NotFound("SETTINGS.VFO", errno_text(ENOENT)), Status::Code::kNotFound,
       "SETTINGS.VFO: No such file or directory"},
      {Status::NotCreated("SETTINGS.VFO", errno_text(EACCES)), Status::Code::kNotCreated,
       "SETTINGS.VFO: Permission denied"},
      {Status::Corruption("SETTINGS.VFO", "shorter than the record"), Status::Code::kCorruption,
       "SETTINGS.VFO: shorter than the record"},
      {Status::InvalidArgument("--port needs a value"), Status::Code::kInvalidArgument,
       "--port needs a value"},
      {Status::NotSupported("ftdi", "not built in"), Status::Code::kNotSupported,
       "ftdi: not built in"},
      {Status::IOError("/dev/parport0", errno_text(EBUSY)), Status::Code::kIOError,
       "/dev/parport0: Device or resource busy"},
  };
  // The InvalidArgument row has no detail, so its message must end without a colon.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.code(), c.code);
    EXPECT_EQ(c.status.message(), c.message);
  }
  // Each predicate must answer for its own kind alone, not for failure in general.
  EXPECT_TRUE(Status::NotFound("x").is_not_found());
  EXPECT_FALSE(Status::IOError("x").is_not_found());
  EXPECT_TRUE(Status::NotCreated("x").is_not_created());
}

TEST(ShownValue, KeepsAShortValueAndCutsALongOne) {
  // Exactly at the limit, the last length that stays whole. One more character costs four: 61 are
  // kept, and the dots bring the result back to 64.
  const std::string limit(kShownValueLimit, 'x');
  EXPECT_EQ(shown_value(""), "");
  EXPECT_EQ(shown_value("127.0.0.1:4532"), "127.0.0.1:4532");
  EXPECT_EQ(shown_value(limit), limit);
  EXPECT_EQ(shown_value(limit + "y"), std::string(kShownValueLimit - 3, 'x') + "...");
  EXPECT_EQ(shown_value(std::string(5000, '9')).size(), kShownValueLimit);
}

}  // namespace
}  // namespace ddsvfo
