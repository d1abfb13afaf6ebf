// SPDX-License-Identifier: GPL-3.0-or-later
// The state of one run, with a screen or without one: the station, the
// settings file on the real file system, the port seam, the DDS link and
// the main loop over them. Program and HeadlessRun each own one.
#ifndef DDSVFO_APP_RUN_STATE_H_
#define DDSVFO_APP_RUN_STATE_H_

#include <string>

#include "app/main_loop.h"
#include "console/console.h"
#include "core/station.h"
#include "dds/chips.h"
#include "dds/dds_link.h"
#include "port/port_io.h"
#include "store/file_system.h"
#include "store/settings_file.h"

namespace ddsvfo {

struct RunState {
  // REQUIRES: `console` and `port` (may be null: no port) outlive the run.
  RunState(Console& console, PortBackend* port_backend, const std::string& settings_path,
           const Chip& chip)
      : settings_file(files, settings_path),
        port(port_backend),
        link(station, port, chip),
        loop(console, station, link, port) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  Station station;
  PosixFileSystem files;  // the real file system, for the settings file
  SettingsFile settings_file;
  PortIo port;
  DdsLink link;
  MainLoop loop;
};

}  // namespace ddsvfo

#endif  // DDSVFO_APP_RUN_STATE_H_
