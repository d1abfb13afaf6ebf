#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/settings.h"
#include "core/settings_image.h"
#include "store/file_system.h"
#include "store/replace_file.h"
#include "store/settings_check.h"

namespace ddsvfo {

namespace {

// The whole record or nothing: an error or an end of file before the 112th
// byte fails. Bytes after it are left unread.
Status read_record(FileSystem& fs, int fd, SettingsImage& image) {
  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = fs.read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::IOError(kSettingsFileName, errno_text(errno));
    if (n == 0) return Status::Corruption(kSettingsFileName, "shorter than the record");
    got += static_cast<std::size_t>(n);
  }
  return Status::OK();
}

// Only a regular file is read: a FIFO or a device may never deliver the
// record, or deliver one that no save wrote. Either counts as unreadable.
Status read_regular_file(FileSystem& fs, int fd, SettingsImage& image) {
  struct stat info {};
  if (fs.fstat(fd, &info) != 0) return Status::IOError(kSettingsFileName, errno_text(errno));
  if (!S_ISREG(info.st_mode)) return Status::Corruption(kSettingsFileName, "not a regular file");
  return read_record(fs, fd, image);
}

}  // namespace

SettingsLoad load_settings() {
  FileSystem& fs = file_system();
  SettingsLoad load;
  // Reading only: a file the operator has protected is still read, and only
  // the save at exit is refused. Without blocking: the open of a FIFO would
  // wait for a writer.
  const int fd = fs.open(kSettingsFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  SettingsImage image;
  if (fd < 0) {
    load.read = Status::NotFound(kSettingsFileName, errno_text(errno));
  } else {
    load.read = read_regular_file(fs, fd, image);
    (void)fs.close(fd);  // nothing was written, so a failing close loses nothing
  }
  if (!load.read.ok()) {
    install_defaults();
    load.saved = save_settings();
    return load;
  }
  settings = decode_settings(image);
  if (replace_out_of_model_values(settings)) {
    load.values_replaced = true;
    // The same pause as after installing the defaults, so the lines are read.
    defaults_installed = true;
  }
  return load;
}

Status save_settings() {
  const SettingsImage image = encode_settings(settings);
  return replace_file(kSettingsFileName, image.data(), image.size());
}

}  // namespace ddsvfo
