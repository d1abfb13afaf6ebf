// SPDX-License-Identifier: GPL-3.0-or-later
// A probe preloaded into the real program (LD_PRELOAD) by the pass
// benchmark: it notes the time at the start of every read of standard input
// (a key arrives) and at the start of every write to the port trace, which
// the trace makes once at the end of each load, just after the load's last
// port write, and at the end of every write to the terminal ("T"). At the
// exit it writes the notes, one "R ns", "W ns" or "T ns" line
// each, to the file DDSVFO_PROBE_OUT names. The trace is the file
// DDSVFO_PROBE_TRACE names (the program's --trace). Nothing else changes:
// every call goes on to the C library's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Note {
  char kind;
  long long ns;
};
constexpr int kNotes = 1 << 16;
Note g_notes[kNotes];
int g_count = 0;
int g_trace_fd = -1;     // known once a write to it was seen
int g_not_trace_fd = -1;  // the last descriptor looked at that was not the trace

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void note(char kind) {
  if (g_count < kNotes) g_notes[g_count++] = {kind, now_ns()};
}

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);

bool is_trace(int fd) {
  if (fd == g_trace_fd) return true;
  if (fd <= STDERR_FILENO || fd == g_not_trace_fd) return false;
  const char* trace = std::getenv("DDSVFO_PROBE_TRACE");
  char link[64], path[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (trace == nullptr || n <= 0) return false;
  path[n] = '\0';
  char wanted[PATH_MAX];
  if (realpath(trace, wanted) != nullptr && std::strcmp(path, wanted) == 0) {
    g_trace_fd = fd;
    return true;
  }
  g_not_trace_fd = fd;
  return false;
}

__attribute__((destructor)) void write_notes() {
  const char* out = std::getenv("DDSVFO_PROBE_OUT");
  if (out == nullptr) return;
  std::FILE* file = std::fopen(out, "w");
  if (file == nullptr) return;
  for (int i = 0; i < g_count; ++i) std::fprintf(file, "%c %lld\n", g_notes[i].kind, g_notes[i].ns);
  std::fclose(file);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto real = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  if (fd == STDIN_FILENO) note('R');
  return real(fd, buffer, size);
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (is_trace(fd)) note('W');
  if (fd == STDOUT_FILENO) {
    note('S');
    const ssize_t n = real(fd, buffer, size);
    note('T');
    return n;
  }
  return real(fd, buffer, size);
}
