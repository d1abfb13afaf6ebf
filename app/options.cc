#include "app/options.h"

#include <string_view>

namespace ddsvfo {

namespace {

// Splits "--name=value"; returns false when `arg` does not start with `name=`.
bool take_value(std::string_view arg, std::string_view name, std::string_view* value) {
  if (arg.size() <= name.size() || arg.substr(0, name.size()) != name ||
      arg[name.size()] != '=') {
    return false;
  }
  *value = arg.substr(name.size() + 1);
  return true;
}

}  // namespace

bool parse_options(int argc, const char* const* argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (take_value(arg, "--port", &value)) {
      if (value == "ppdev") {
        options->port.method = PortMethod::kPpdev;
      } else if (value == "direct") {
        options->port.method = PortMethod::kDirect;
      } else if (value == "sim") {
        options->port.method = PortMethod::kSim;
      } else {
        *error = "unknown port method '" + std::string(value) + "' (use ppdev, direct or sim)";
        return false;
      }
    } else if (take_value(arg, "--device", &value) && !value.empty()) {
      options->port.device = value;
    } else if (take_value(arg, "--status-file", &value) && !value.empty()) {
      options->port.status_file = value;
    } else if (take_value(arg, "--trace", &value) && !value.empty()) {
      options->port.trace_file = value;
    } else {
      *error = "unknown argument '" + std::string(arg) + "' (try --help)";
      return false;
    }
  }
  if (!options->port.status_file.empty() && options->port.method != PortMethod::kSim) {
    *error = "--status-file goes with --port=sim";
    return false;
  }
  if (!options->port.device.empty() && options->port.method != PortMethod::kPpdev) {
    *error = "--device goes with --port=ppdev";
    return false;
  }
  return true;
}

std::string usage_text() {
  return "Usage: ddsvfo [OPTION]...\n"
         "A VFO for an AD9832/AD9835 DDS on the PC printer port. Settings are kept\n"
         "in SETTINGS.VFO in the current directory; F10 in the program shows help.\n"
         "\n"
         "  --port=METHOD       how to reach the printer port: ppdev (default, the\n"
         "                      kernel's /dev/parportN), direct (I/O ports, needs\n"
         "                      root), or sim (no hardware)\n"
         "  --device=DEVICE     use this /dev/parportN whatever the port number\n"
         "  --status-file=FILE  with sim: the status byte (e.g. 0x30) is read from FILE\n"
         "                      (bit 5 is pin 12, bit 4 is pin 13)\n"
         "  --trace=FILE        append every byte written to the data register to FILE\n"
         "  --help              show this text and exit\n"
         "  --version           show the version and exit\n"
         "\nSee ddsvfo(1) for the keys, the wiring and the settings file.\n";
}

}  // namespace ddsvfo
