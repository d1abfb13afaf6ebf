// SPDX-License-Identifier: GPL-3.0-or-later
// The command line. With no arguments the program runs as it always has;
// the options choose how the printer port is reached, which DDS chip is on
// its lines, and whether network
// clients may drive the VFO. The port methods and their own options come
// from the table of port/port_backends.h, and so does their part of --help.
#ifndef DDSVFO_APP_OPTIONS_H_
#define DDSVFO_APP_OPTIONS_H_

#include <string>

#include "base/status.h"
#include "dds/chips.h"
#include "port/port_backends.h"
#include "store/settings_file.h"

namespace ddsvfo {

struct Options {
  bool help = false;
  bool version = false;
  PortOptions port;
  // The DDS chip on the lines (--chip=NAME), for this run only: the
  // settings file does not record it.
  const Chip* chip = &default_chip();
  // Where to answer rigctld's protocol, as net/rigctl_server.h reads an
  // address ("4532", "127.0.0.1:4532", "[::1]:4532"); empty: no network.
  std::string rigctld_address;
  // No terminal (--headless): network clients tune, events go to standard
  // error. Only with rigctld_address.
  bool headless = false;
  // The settings file (--settings=FILE); a relative name is taken from the
  // current directory.
  std::string settings_path = kSettingsFileName;
};

// Parses argv[1..] as GNU programs do (getopt_long): --NAME=VALUE or
// --NAME VALUE, any unambiguous abbreviation of NAME, -h for --help, and
// "--" to end the options; the program takes no other words. Fails
// (InvalidArgument) with a one-line message naming the offending argument
// for anything it does not know, an option whose value is missing, and an
// option of another method than the chosen one.
Status parse_options(int argc, const char* const* argv, Options* options);

// The text of --help.
std::string usage_text();

}  // namespace ddsvfo

#endif  // DDSVFO_APP_OPTIONS_H_
