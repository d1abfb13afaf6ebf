// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "core/settings.h"
#include "core/station.h"
#include "core/settings_image.h"
#include "store/file_system.h"
#include "store/follow_links.h"
#include "store/replace_file.h"
#include "store/settings_check.h"

namespace ddsvfo {

namespace {

// The whole record or nothing: an error or an end of file before the 112th
// byte fails. Bytes after it are left unread.
Status read_record(FileSystem& fs, int fd, const std::string& name, SettingsImage& image) {
  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = fs.read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::IOError(name, errno_text(errno));
    if (n == 0) {
      return Status::Corruption(name, std::to_string(got) + " of " +
                                          std::to_string(image.size()) + " bytes");
    }
    got += static_cast<std::size_t>(n);
  }
  return Status::OK();
}

// Only a regular file is read: a FIFO or a device may never deliver the
// record, or deliver one that no save wrote. Either counts as unreadable.
Status read_regular_file(FileSystem& fs, int fd, const std::string& name, SettingsImage& image,
                         bool* regular, off_t* size) {
  struct stat info {};
  if (fs.fstat(fd, &info) != 0) return Status::IOError(name, errno_text(errno));
  *regular = S_ISREG(info.st_mode);
  *size = info.st_size;
  if (!*regular) return Status::Corruption(name, "not a regular file");
  return read_record(fs, fd, name, image);
}

// Keeps a file that held no whole record as `file`.invalid, moving it
// there, so that the defaults do not write over it. An older one of that
// name is not replaced: it is the first, and the operator has not looked
// at it yet.
Status keep_aside(FileSystem& fs, const std::string& file, std::string* kept_as) {
  const std::string aside = file + kInvalidSuffix;
  struct stat info {};
  if (fs.lstat(aside.c_str(), &info) == 0) return Status::NotCreated(aside, "exists already");
  if (errno != ENOENT) return Status::NotCreated(aside, errno_text(errno));
  if (fs.rename(file.c_str(), aside.c_str()) != 0) {
    return Status::NotCreated(aside, errno_text(errno));
  }
  *kept_as = aside;
  return Status::OK();
}

// The reason in a status about `name`: what follows "name: ".
std::string reason_of(const Status& status, const std::string& name) {
  const std::string& message = status.message();
  const std::string prefix = name + ": ";
  return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
}

Status held_elsewhere(const std::string& path, pid_t holder) {
  return Status::IOError(path, holder > 0 ? "in use by process " + std::to_string(holder)
                                          : std::string("in use by another process"));
}

}  // namespace

SettingsFile::SettingsFile(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), lock_(fs) {}

void SettingsFile::install_defaults_and_save(Station& station, SettingsLoad& load) {
  station.install_defaults();
  if (!not_saving_.ok()) {
    load.not_saving = not_saving_;
    return;
  }
  load.saved = save(station.settings);
  if (load.saved.ok() && lock_.take(path_) == SettingsLock::State::kHeldElsewhere) {
    // Another run made the file at the same moment, and holds it.
    not_saving_ = held_elsewhere(path_, lock_.holder());
    load.not_saving = not_saving_;
  }
}

SettingsLoad SettingsFile::load(Station& station) {
  FileSystem& fs = fs_;
  SettingsLoad load;
  not_saving_ = Status::OK();
  lock_.release();

  LinkTarget target;
  const Status followed = follow_links(fs, path_, &target);
  // The name the messages give for the file read: the given one, or the
  // file a link leads to.
  const std::string& name = target.path == path_ ? path_ : target.path;
  int fd = -1;
  int open_error = 0;
  if (followed.ok() && target.exists) {
    // First the lock, so that the record read is the one the holder keeps.
    if (lock_.take(path_) == SettingsLock::State::kHeldElsewhere) {
      not_saving_ = held_elsewhere(path_, lock_.holder());
    }
    // Reading only: a file the operator has protected is still read, and
    // only the save is refused. Without blocking: the open of a FIFO would
    // wait for a writer. A link put in the file's place meanwhile is not
    // followed.
    fd = fs.open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) open_error = errno;
  }
  if (followed.ok() && (!target.exists || open_error == ENOENT)) {
    load.read = Status::NotFound(path_, errno_text(ENOENT));
    install_defaults_and_save(station, load);
    return load;
  }

  SettingsImage image;
  bool regular = false;
  off_t size = 0;
  if (!followed.ok()) {
    load.read = followed;
  } else if (fd < 0) {
    load.read = Status::IOError(name, errno_text(open_error));
  } else {
    load.read = read_regular_file(fs, fd, name, image, &regular, &size);
    (void)fs.close(fd);  // nothing was written, so a failing close loses nothing
  }

  if (!load.read.ok()) {
    // A regular file too short for the record is ours, damaged: it goes
    // aside and the defaults take its place. Anything else was not read and
    // is left as it is.
    const bool short_file = regular && load.read.code() == Status::Code::kCorruption;
    // A protected file is neither moved nor replaced; the save says so.
    if (short_file && not_saving_.ok() && fs.check_writable(target.path.c_str()) == 0) {
      const Status kept = keep_aside(fs, target.path, &load.kept_as);
      if (!kept.ok()) {
        not_saving_ =
            Status::IOError(path_, "not kept aside (" + kept.message() + "), left as it is");
      }
    } else if (!short_file && not_saving_.ok()) {
      not_saving_ = Status::IOError(path_, "unreadable (" + reason_of(load.read, name) + ")");
    }
    install_defaults_and_save(station, load);
    // Without the defaults in its place (a full disk) the file goes back to
    // its name, as it was.
    if (!load.kept_as.empty() && !load.saved.ok() &&
        fs.rename(load.kept_as.c_str(), target.path.c_str()) == 0) {
      load.kept_as.clear();
    }
    return load;
  }
  station.settings = decode_settings(image);
  if (replace_out_of_model_values(station.settings)) {
    load.values_replaced = true;
    // The same pause as after installing the defaults, so the lines are read.
    station.defaults_installed = true;
    // Longer than a record and with values no save writes: a file of some
    // other kind, which the save would cut to 112 bytes. It is kept aside
    // now, and the record as repaired takes its place.
    if (size > static_cast<off_t>(image.size()) && not_saving_.ok() &&
        fs.check_writable(target.path.c_str()) == 0 &&
        keep_aside(fs, target.path, &load.kept_as).ok()) {
      load.saved = save(station.settings);
      if (load.saved.ok()) {
        (void)lock_.take(path_);
      } else if (fs.rename(load.kept_as.c_str(), target.path.c_str()) == 0) {
        load.kept_as.clear();
      }
    }
  }
  if (!not_saving_.ok()) {
    load.not_saving = not_saving_;
    station.defaults_installed = true;  // the pause, so that the operator reads why
  }
  return load;
}

Status SettingsFile::save(const VfoSettings& settings) {
  if (!not_saving_.ok()) return not_saving_;
  const SettingsImage image = encode_settings(settings);
  return replace_file(fs_, path_.c_str(), image.data(), image.size());
}

}  // namespace ddsvfo
