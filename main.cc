// ddsvfo: a radio VFO from an AD9832/AD9835 DDS on the PC printer port.
// The entry point parses the command line, chooses the terminal and port
// backends, and runs the program's start-up and exit sequence.
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/console_ncurses.h"
#include "core/options.h"
#include "core/program.h"
#include "dds/port_backends.h"
#include "dds/port_io.h"

#ifndef DDSVFO_VERSION
#define DDSVFO_VERSION "unknown"
#endif

int main(int argc, char** argv) {
  using namespace ddsvfo;

  Options options;
  std::string error;
  if (!parse_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "ddsvfo: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("ddsvfo %s\n", DDSVFO_VERSION);
    return 0;
  }

  // The terminal first: a run that cannot have one leaves no trace file.
  std::unique_ptr<ConsoleBackend> console = open_ncurses_console(&error);
  if (!console) {
    std::fprintf(stderr, "ddsvfo: %s\n", error.c_str());
    return 2;
  }
  std::unique_ptr<PortBackend> port = make_port_backend(options.port, &error);
  if (!port) {
    console.reset();  // restores the terminal
    std::fprintf(stderr, "ddsvfo: %s\n", error.c_str());
    return 2;
  }
  port_io_attach(port.get());
  console_attach(console.get());

  const int status = run_program();
  port->flush();
  console_end(status);
}
