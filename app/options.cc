#include "app/options.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "net/rigctl_server.h"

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

bool takes_option(const PortMethod& method, std::string_view name) {
  return std::any_of(method.options.begin(), method.options.end(),
                     [name](const PortBackendOption& option) { return name == option.name; });
}

// "a", "a or b", "a, b or c".
std::string one_of(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// Takes --NAME=VALUE when some method has an option NAME; false otherwise.
bool take_method_option(std::string_view arg, PortBackendValues* values) {
  for (const PortMethod& method : port_methods()) {
    for (const PortBackendOption& option : method.options) {
      std::string_view value;
      if (take_value(arg, std::string("--") + option.name, &value)) {
        (*values)[option.name] = value;
        return true;
      }
    }
  }
  return false;
}

// Every option that takes a value, and what --help calls the value.
std::vector<std::pair<std::string, std::string>> value_options() {
  std::vector<std::pair<std::string, std::string>> options = {{"port", "METHOD"},
                                                              {"trace", "FILE"}};
  for (const PortMethod& method : port_methods()) {
    for (const PortBackendOption& option : method.options) {
      options.emplace_back(option.name, option.value);
    }
  }
  return options;
}

// "--trace" or "--trace=" alone: the message that the option needs a value.
bool lacks_value(std::string_view arg, std::string* error) {
  for (const auto& [name, value] : value_options()) {
    const std::string option = "--" + name;
    if (arg == option || arg == option + "=") {
      *error = option + " needs a value: " + option + "=" + value;
      return true;
    }
  }
  return false;
}

}  // namespace

bool parse_options(int argc, const char* const* argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view value;
    if (lacks_value(arg, error)) return false;
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--version") {
      options->version = true;
    } else if (take_value(arg, "--port", &value)) {
      options->port.method = find_port_method(value);
      if (!options->port.method) {
        std::vector<std::string> names;
        for (const PortMethod& method : port_methods()) names.push_back(method.name);
        *error = "unknown port method '" + std::string(value) + "' (use " + one_of(names) + ")";
        return false;
      }
    } else if (take_value(arg, "--trace", &value)) {
      options->port.trace_file = value;
    } else if (arg == "--rigctld") {
      options->rigctld_address = kDefaultRigctlAddress;
    } else if (take_value(arg, "--rigctld", &value) && !value.empty()) {
      options->rigctld_address = value;
    } else if (!take_method_option(arg, &options->port.values)) {
      *error = "unknown argument '" + std::string(arg) + "' (try --help)";
      return false;
    }
  }
  for (const auto& [name, value] : options->port.values) {
    if (takes_option(*options->port.method, name)) continue;
    std::vector<std::string> owners;
    for (const PortMethod& method : port_methods()) {
      if (takes_option(method, name)) owners.push_back(std::string("--port=") + method.name);
    }
    *error = "--" + name + " goes with " + one_of(owners);
    return false;
  }
  return true;
}

std::string usage_text() {
  struct Line {
    std::string left, right;
  };
  std::vector<Line> lines;
  lines.push_back({"--port=METHOD", "how to reach the printer port, one of:"});
  for (const PortMethod& method : port_methods()) {
    std::string help = method.help;
    if (&method == &port_methods().front()) help += " (default)";
    lines.push_back({std::string("  ") + method.name, help});
  }
  for (const PortMethod& method : port_methods()) {
    for (const PortBackendOption& option : method.options) {
      lines.push_back({std::string("--") + option.name + "=" + option.value,
                       std::string("with ") + method.name + ": " + option.help});
    }
  }
  lines.push_back({"--trace=FILE", "append every byte written to the data register to FILE"});
  lines.push_back({"--rigctld[=[ADDR:]PORT]",
                   "let programs that speak Hamlib's rigctld protocol (rig\n"
                   "model 2, NET rigctl) tune the VFO; listens on PORT\n"
                   "(default 4532) of ADDR (default 127.0.0.1; IPv4, or\n"
                   "IPv6 in brackets)"});
  lines.push_back({"--help", "show this text and exit"});
  lines.push_back({"--version", "show the version and exit"});

  // An option too long for the left column has its help on the next line.
  constexpr std::size_t kWidest = 20;
  std::size_t width = 0;
  for (const Line& line : lines) {
    if (line.left.size() <= kWidest) width = std::max(width, line.left.size());
  }
  std::string text =
      "Usage: ddsvfo [OPTION]...\n"
      "A VFO for an AD9832/AD9835 DDS on the PC printer port. Settings are kept\n"
      "in SETTINGS.VFO in the current directory; F10 in the program shows help.\n"
      "\n";
  for (const Line& line : lines) {
    // A help text's further lines begin under its first.
    std::string right = line.right;
    for (std::size_t at = right.find('\n'); at != std::string::npos; at = right.find('\n', at)) {
      right.insert(++at, width + 4, ' ');
    }
    if (line.left.size() > width) {
      text += "  " + line.left + "\n" + std::string(width + 4, ' ') + right + "\n";
    } else {
      text += "  " + line.left + std::string(width + 2 - line.left.size(), ' ') + right + "\n";
    }
  }
  text += "\nSee ddsvfo(1) for the keys, the wiring and the settings file.\n";
  return text;
}

}  // namespace ddsvfo
