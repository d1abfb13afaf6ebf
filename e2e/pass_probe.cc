// SPDX-License-Identifier: GPL-3.0-or-later
// A probe preloaded into the real program (LD_PRELOAD) by the pass
// benchmark: it notes the time at the start and the end of every read of
// standard input ("R", "D": a key arrives) and at the start of every write to the port trace, which
// the trace makes once at the end of each load, just after the load's last
// port write, and at the start and the end of every write to the terminal
// ("S", "E"). At the exit it writes the notes, one line each ("R ns", ...)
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

// What each descriptor is, looked up at its first write (the link in
// /proc/self/fd) and kept: 0 unknown, 1 the trace, 2 the terminal (what
// standard output is, even through another descriptor), 3 anything else.
constexpr int kKinds = 256;
char g_kind[kKinds];

bool link_of(int fd, char (&path)[PATH_MAX]) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return true;
}

int kind_of(int fd) {
  if (fd < 0 || fd >= kKinds) return 3;
  if (g_kind[fd] != 0) return g_kind[fd];
  char path[PATH_MAX], terminal[PATH_MAX], wanted[PATH_MAX];
  int kind = 3;
  const char* trace = std::getenv("DDSVFO_PROBE_TRACE");
  if (link_of(fd, path)) {
    if (trace != nullptr && realpath(trace, wanted) != nullptr && std::strcmp(path, wanted) == 0) {
      kind = 1;
    } else if (link_of(STDOUT_FILENO, terminal) && std::strcmp(path, terminal) == 0) {
      kind = 2;
    }
  }
  g_kind[fd] = static_cast<char>(kind);
  return kind;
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
  const ssize_t n = real(fd, buffer, size);
  if (fd == STDIN_FILENO) note('D');
  return n;
}

extern "C" ssize_t write(int fd, const void* buffer, size_t size) {
  static const auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  const int kind = kind_of(fd);
  if (kind == 1) note('W');
  if (kind == 2) note('S');
  const ssize_t n = real(fd, buffer, size);
  if (kind == 2) note('E');
  return n;
}
