// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the key benchmark: no curses and no decoding, only what any
// program must do for a key. It shows the line of VFO A as the program does,
// and for every read from the terminal adds 1 Hz for each Right key in it
// (the final byte of ESC O C or ESC [ C) and writes the line again in one
// write. A lone Esc ends it.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

void show(long hertz) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "\033[2;2H VFO A = %8.3f kHz ",
                              static_cast<double>(hertz) / 1000.0);
  if (write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) _exit(1);
}

}  // namespace

int main() {
  termios shell;
  if (tcgetattr(STDIN_FILENO, &shell) != 0) return 1;
  termios raw = shell;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const char clear[] = "\033[H\033[2J";
  if (write(STDOUT_FILENO, clear, sizeof clear - 1) < 0) return 1;
  long hertz = 0;
  show(hertz);
  for (;;) {
    char bytes[256];
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n <= 0 || (n == 1 && bytes[0] == '\033')) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == 'C') ++hertz;
    }
    show(hertz);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &shell);
  return 0;
}
