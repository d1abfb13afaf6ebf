// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the external-mode idle benchmark: the least a program
// can do that watches the terminal and reads the simulator's status file
// once a millisecond. It opens the file once and reads it with pread each
// time, as the simulator reads it, between waits of 1 ms on the terminal;
// any input ends it.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0) return 1;
  const char ready[] = "polling\r\n";
  if (write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) return 1;
  unsigned checksum = 0;
  for (;;) {
    char text[32];
    const ssize_t n = pread(file, text, sizeof text, 0);
    if (n > 0) checksum += static_cast<unsigned char>(text[0]);
    pollfd terminal = {STDIN_FILENO, POLLIN, 0};
    if (poll(&terminal, 1, 1) != 0) break;
  }
  close(file);
  return static_cast<int>(checksum & 1);
}
