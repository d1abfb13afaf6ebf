#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <initializer_list>
#include <string_view>

#include "console/console.h"
#include "core/settings.h"
#include "core/settings_image.h"
#include "store/file_system.h"
#include "store/replace_file.h"
#include "store/settings_check.h"

namespace ddsvfo {

namespace {

// One message line: its pieces at the cursor in the colours in force, the
// bell if asked (before the line end, so that it belongs to this line), then
// the line break.
void say(std::initializer_list<std::string_view> pieces, bool bell = false) {
  for (std::string_view piece : pieces) console_write_text(piece);
  if (bell) console_write_char('\a');
  console_new_line();
}

void say_not_found() { say({"Cannot find ", kSettingsFileName, "!"}); }
void say_not_read() { say({"Unable to read ", kSettingsFileName, "!"}); }
void say_defaults() { say({"Default settings installed!"}); }
void say_check() { say({"Please check all settings!"}, true); }
void say_not_created() { say({"Error! Unable to create file ", kSettingsFileName, "!"}); }
void say_not_written() { say({"Error! Unable to write to file ", kSettingsFileName, "!"}); }
void say_not_saved() { say({"       The settings are not saved!"}, true); }
void say_saved() { say({"All settings are now saved in file ", kSettingsFileName, "."}); }
void say_invalid() {
  say({"Invalid settings in ", kSettingsFileName, " replaced by defaults!"});
}

// The whole record or nothing: an error or an end of file before the 112th
// byte fails. Bytes after it are left unread.
[[nodiscard]] bool read_record(FileSystem& fs, int fd, SettingsImage& image) {
  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = fs.read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

void install_defaults_and_save() {
  install_defaults();
  say_defaults();
  save_settings();
  say_check();
}

}  // namespace

void load_settings() {
  FileSystem& fs = file_system();
  // Reading only: a file the operator has protected is still read, and only
  // the save at exit is refused. Without blocking: the open of a FIFO would
  // wait for a writer.
  const int fd = fs.open(kSettingsFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    say_not_found();
    install_defaults_and_save();
    return;
  }
  // Only a regular file is read: a FIFO or a device may never deliver the
  // record, or deliver one that no save wrote. Either counts as unreadable.
  struct stat info {};
  SettingsImage image;
  const bool complete =
      fs.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && read_record(fs, fd, image);
  (void)fs.close(fd);  // nothing was written, so a failing close loses nothing
  if (!complete) {
    say_not_read();
    install_defaults_and_save();
    return;
  }
  settings = decode_settings(image);
  if (replace_out_of_model_values(settings)) {
    say_invalid();
    say_check();
    // The same pause as after installing the defaults, so the lines are read.
    defaults_installed = true;
  }
}

void save_settings() {
  const SettingsImage image = encode_settings(settings);
  switch (replace_file(kSettingsFileName, image.data(), image.size())) {
    case ReplaceResult::kReplaced:
      say_saved();
      return;
    case ReplaceResult::kNotCreated:
      say_not_created();
      break;
    case ReplaceResult::kNotWritten:
      say_not_written();
      break;
  }
  say_not_saved();
}

}  // namespace ddsvfo
