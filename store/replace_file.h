// SPDX-License-Identifier: GPL-3.0-or-later
// Replaces the content of a file so that, whatever happens meanwhile (a
// crash, a kill, a full disk, a power cut after the call returns), the file
// afterwards holds either its old content or the whole new one. The new
// bytes go to a fresh file in the same directory, are flushed to the disk,
// and only then take the old file's name. Where the directory allows no new
// file, refuses the rename, or the disk (or the user's quota) has no room
// for the new file, a file that may be written is rewritten in place
// instead, as the DOS program always did.
#ifndef DDSVFO_STORE_REPLACE_FILE_H_
#define DDSVFO_STORE_REPLACE_FILE_H_

#include <cstddef>
#include <cstdint>

#include "base/status.h"
#include "store/file_system.h"

namespace ddsvfo {

// Makes `path` hold exactly `size` bytes from `data`, written in one write.
// A symbolic link at `path` is followed (to any depth) and the file it points
// to is replaced, the link kept; a dangling link gets its file created;
// another user's link in a sticky world-writable directory is not followed
// (see follow_links.h), and nothing is written (NotCreated). An
// existing file keeps its permission bits and, where allowed, its owner; a
// new one gets 0666 less the umask. On any failure the old file is left as
// it was, or stays missing, and the temporary file is removed; only a
// failing write in place (an IOError after the fallback) can leave it
// partly written. Temporary files that earlier saves, killed before their
// rename, left beside the file are removed first: those of this name
// pattern whose process no longer exists. Every call goes through `fs`.
// Returns OK when the file holds the new bytes; NotCreated when nothing was
// written: the file exists but may not be written or is not a regular file,
// or neither a new file nor (where one exists) the file itself could be
// opened for writing; IOError when writing or flushing failed (of the new
// file, or in place), or the rename failed other than by a refusal. The
// message names the file and gives the reason.
Status replace_file(FileSystem& fs, const char* path, const std::uint8_t* data, std::size_t size);

}  // namespace ddsvfo

#endif  // DDSVFO_STORE_REPLACE_FILE_H_
