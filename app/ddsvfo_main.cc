#include "app/ddsvfo_main.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/program.h"
#include "console/console.h"
#include "console/console_ncurses.h"
#include "port/port_backends.h"
#include "port/port_io.h"

namespace ddsvfo {

int ddsvfo_main(int argc, char** argv, const char* version) {
  // A write to a pipe or socket whose reader has gone reports EPIPE (the
  // trace loses lines, a client is dropped) instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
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
    std::printf("ddsvfo %s\n", version);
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
  run_program();
}

}  // namespace ddsvfo
