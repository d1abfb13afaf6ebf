// SPDX-License-Identifier: GPL-3.0-or-later
// What an operation that can fail reports: success, or what kind of failure
// and a message for the operator, in the manner of LevelDB's Status. Lower
// layers return one and say nothing; the layer that owns the screen decides
// what the operator reads. Library codes (-errno, libftdi's numbers) become
// a Status in the code that calls the library, with their text in the
// message:
//   return Status::IOError("/dev/parport0", errno_text(-r));
// whose message() is "/dev/parport0: Permission denied". The thin seams
// over the libraries (port/sys_calls.h, gpiod_calls.h, ftdi_calls.h) keep
// the library's own codes, so that their fakes fail as the library does;
// the backend above each turns a code into a Status, with the fix that code
// suggests.
#ifndef DDSVFO_BASE_STATUS_H_
#define DDSVFO_BASE_STATUS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace ddsvfo {

class [[nodiscard]] Status {
 public:
  enum class Code {
    kOk,
    kNotFound,         // what was asked for is not there (a file, a device)
    kNotCreated,       // nothing could be written: no new file and no writable old one
    kCorruption,       // the data is there but not whole or not of its kind
    kInvalidArgument,  // the caller's values cannot work (an option's value)
    kNotSupported,     // this build or this device cannot do it
    kIOError,          // the operation failed on its way (a write, a flush, a device)
  };

  // Success.
  Status() = default;
  static Status OK() { return Status(); }

  // A failure of each kind. The message is "context: detail", or `context`
  // alone when `detail` is empty: Status::NotFound("SETTINGS.VFO",
  // errno_text(ENOENT)) says "SETTINGS.VFO: No such file or directory".
  static Status NotFound(std::string_view context, std::string_view detail = {}) {
    return Status(Code::kNotFound, context, detail);
  }
  static Status NotCreated(std::string_view context, std::string_view detail = {}) {
    return Status(Code::kNotCreated, context, detail);
  }
  static Status Corruption(std::string_view context, std::string_view detail = {}) {
    return Status(Code::kCorruption, context, detail);
  }
  static Status InvalidArgument(std::string_view context, std::string_view detail = {}) {
    return Status(Code::kInvalidArgument, context, detail);
  }
  static Status NotSupported(std::string_view context, std::string_view detail = {}) {
    return Status(Code::kNotSupported, context, detail);
  }
  static Status IOError(std::string_view context, std::string_view detail = {}) {
    return Status(Code::kIOError, context, detail);
  }

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  bool is_not_found() const { return code_ == Code::kNotFound; }
  bool is_not_created() const { return code_ == Code::kNotCreated; }
  // "" for success.
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string_view context, std::string_view detail)
      : code_(code), message_(context) {
    if (!detail.empty()) {
      message_ += ": ";
      message_ += detail;
    }
  }

  Code code_ = Code::kOk;
  std::string message_;
};

// A value the operator gave, as a message quotes it: whole up to
// kShownValueLimit characters, a longer one (5,000 characters pasted into
// an option) cut to its first kShownValueLimit - 3 and "...", so that the
// message stays a line that can be read.
inline constexpr std::size_t kShownValueLimit = 64;
std::string shown_value(std::string_view value);

// strerror of a positive errno value, e.g. "Permission denied".
std::string errno_text(int error);

}  // namespace ddsvfo

#endif  // DDSVFO_BASE_STATUS_H_
