// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ddsvfo_main.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/headless_console.h"
#include "app/headless_run.h"
#include "app/net_control.h"
#include "app/options.h"
#include "app/program.h"
#include "console/console.h"
#include "term/terminal_console.h"
#include "port/port_backends.h"
#include "port/port_io.h"
#include "service/event_log.h"
#include "service/service_notifier.h"

namespace ddsvfo {

namespace {

// An exception that nothing below caught: a fault of the program itself.
constexpr int kInternalErrorStatus = 70;

void complain(const std::string& message) {
  std::fprintf(stderr, "ddsvfo: %s\n", message.c_str());
}

// The text of --help or --version on standard output: 0, or 1 with a
// message when it cannot all be written (a full disk, a closed output).
int print(const std::string& text, const char* what) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    complain(std::string("cannot write ") + what + ": " +
             (error != 0 ? std::strerror(error) : "output error"));
    return 1;
  }
  return 0;
}

int run(int argc, char** argv, const char* version) {
  Options options;
  if (const Status status = parse_options(argc, argv, &options); !status.ok()) {
    complain(status.message());
    return 2;
  }
  if (options.help) return print(usage_text(), "the help text");
  if (options.version) return print(std::string("ddsvfo ") + version + "\n", "the version");

  // The network first: an address that cannot be had (a port in use) is an
  // error of the command line, with the terminal untouched and no trace file.
  NetControl network;
  if (!options.rigctld_address.empty()) {
    if (const Status status = network.start(options.rigctld_address, version); !status.ok()) {
      complain(status.message());
      return 2;
    }
  }

  // Then the port, so that a trace that cannot be opened is an error that
  // leaves the terminal untouched. A run that then cannot have the terminal
  // leaves no trace file: the trace removes a file it created and never
  // wrote to when it goes.
  std::unique_ptr<PortBackend> port;
  if (const Status status = make_port_backend(options.port, &port); !status.ok()) {
    complain(status.message());
    return 2;
  }
  if (options.headless) {
    const EventLog log;
    HeadlessConsole backend(log);
    Console console(&backend);
    const std::unique_ptr<ServiceNotifier> notifier = make_service_notifier();
    HeadlessRun headless(console, port.get(), network, options.settings_path, *options.chip, log,
                         *notifier);
    headless.run();
  }
  std::unique_ptr<ConsoleBackend> terminal;
  if (const Status status = open_terminal_console(&terminal); !status.ok()) {
    // Without a terminal only a run as a service can go on.
    const bool no_terminal = !isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO);
    complain(status.message() +
             (no_terminal ? " (to run without one, use --headless with --rigctld)" : ""));
    return 2;
  }
  Console console(terminal.get());
  Program program(console, port.get(), network, options.settings_path, *options.chip);
  program.run();
}

}  // namespace

int ddsvfo_main(int argc, char** argv, const char* version) {
  // A write to a pipe or socket whose reader has gone reports EPIPE (the
  // trace loses lines, a client is dropped) instead of killing the program.
  std::signal(SIGPIPE, SIG_IGN);
  // The last resort: unwinding has restored the terminal (the console goes
  // with run's frame) before the message.
  try {
    return run(argc, argv, version);
  } catch (const std::exception& e) {
    complain(std::string("internal error: ") + e.what() + "; the settings were not saved");
  } catch (...) {
    complain("internal error; the settings were not saved");
  }
  return kInternalErrorStatus;
}

}  // namespace ddsvfo
