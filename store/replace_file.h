// Replaces the content of a file so that, whatever happens meanwhile (a
// crash, a kill, a full disk, a power cut after the call returns), the file
// afterwards holds either its old content or the whole new one. The new
// bytes go to a fresh file in the same directory, are flushed to the disk,
// and only then take the old file's name.
#ifndef DDSVFO_STORE_REPLACE_FILE_H_
#define DDSVFO_STORE_REPLACE_FILE_H_

#include <cstddef>
#include <cstdint>

namespace ddsvfo {

enum class ReplaceResult {
  kReplaced,
  // Nothing was written: the file exists but may not be written, is not a
  // regular file, or the new file could not be made in its directory.
  kNotCreated,
  // Writing, flushing or renaming the new file failed.
  kNotWritten,
};

// Makes `path` hold exactly `size` bytes from `data`, written in one write.
// A symbolic link at `path` is followed (to any depth) and the file it points
// to is replaced, the link kept; a dangling link gets its file created. An
// existing file keeps its permission bits and, where allowed, its owner; a
// new one gets 0666 less the umask. On any failure the old file is left as
// it was, or stays missing, and the temporary file is removed.
// Uses the file system of file_system_attach.
[[nodiscard]] ReplaceResult replace_file(const char* path, const std::uint8_t* data,
                                         std::size_t size);

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_REPLACE_FILE_H_
