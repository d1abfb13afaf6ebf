// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"

#include <getopt.h>
#include <limits.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "net/rigctl_server.h"

namespace ddsvfo {

namespace {

// Turns the command line into an Options and writes the text of --help. parse_options() builds one
// table of long options, the program's own and then the port methods', and gives getopt_long rows
// that point into it. The code getopt_long answers with leads back to a table row, whose value
// take() checks and stores. Rules that join two options, such as an option and its method, wait
// until the last word is read, so their order does not matter. The first refusal ends the parse
// and leaves in Options whatever was stored before it.
bool takes_option(const PortMethod& method, std::string_view name) {
  return std::any_of(method.options.begin(), method.options.end(),
                     [name](const PortBackendOption& option) { return name == option.name; });
}

// "a", "a or b", "a, b or c".
std::string one_of(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // With three names, i = 1 puts ", " before the second and i = 2, the last, puts " or " before
    // the third; a single name gets no separator.
    if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
    text += names[i];
  }
  return text;
}

// The long options: the program's own, then every method's from the table,
// each with what --help calls its value ("" for none).
enum class Kind {
  kHelp,
  kVersion,
  kPort,
  kTrace,
  kSettings,
  kRigctld,
  kNotRigctld,
  kHeadless,
  kMethodOption,
  kChip
};

struct LongOption {
  std::string name;
  int has_arg;  // no_argument, required_argument or optional_argument
  Kind kind;
  std::string value;
};

std::vector<LongOption> long_options() {
  std::vector<LongOption> options = {
      {"help", no_argument, Kind::kHelp, ""},
      {"version", no_argument, Kind::kVersion, ""},
      {"port", required_argument, Kind::kPort, "METHOD"},
      {"chip", required_argument, Kind::kChip, "NAME"},
      {"trace", required_argument, Kind::kTrace, "FILE"},
      {"settings", required_argument, Kind::kSettings, "FILE"},
      {"rigctld", optional_argument, Kind::kRigctld, "[ADDR:]PORT"},
      // Hamlib's client, not its server: never taken as short for --rigctld.
      {"rigctl", no_argument, Kind::kNotRigctld, ""},
      {"headless", no_argument, Kind::kHeadless, ""},
  };
  for (const PortMethod& method : port_methods()) {
    for (const PortBackendOption& option : method.options) {
      // A name that two methods share gets one row, with the value word of the method listed
      // first. A second row would carry another code and make abbreviations of that name
      // ambiguous.
      if (std::none_of(options.begin(), options.end(),
                       [&](const LongOption& o) { return o.name == option.name; })) {
        options.push_back({option.name, required_argument, Kind::kMethodOption, option.value});
      }
    }
  }
  return options;
}

// Starts above any character, so a long option's code cannot be mistaken for 'h', ':', '?' or 1.
// --help, row 0, is 256 and --trace, row 4, is 260.
constexpr int kFirstLong = 256;  // getopt_long's answer for long option i: kFirstLong + i

std::string needs_a_value(const LongOption& option) {
  return "--" + option.name + " needs a value: --" + option.name + "=" + option.value;
}

// What getopt_long refused in `arg` ("--gpio", "--frobnicate=1"): an
// abbreviation of several options, or none at all.
Status refused_long_option(std::string_view arg, const std::vector<LongOption>& options) {
  // For "--gpio=x" the '=' is at 6, so four characters from 2 on give "gpio". Without an '=', npos
  // - 2 is still huge and substr stops at the end of the argument.
  const std::string_view name = arg.substr(2, arg.find('=') - 2);
  std::vector<std::string> matches;
  for (const LongOption& option : options) {
    if (option.kind != Kind::kNotRigctld && option.name.compare(0, name.size(), name) == 0) {
      matches.push_back("--" + option.name);
    }
  }
  // An empty name, as in "--=x", is a prefix of every option and would list them all. A single
  // match is not ambiguous among the options offered here, so it falls through to the
  // unknown-argument message.
  if (!name.empty() && matches.size() > 1) {
    return Status::InvalidArgument("'" + std::string(arg) + "' is short for " + one_of(matches));
  }
  return Status::InvalidArgument("unknown argument '" + shown_value(arg) + "' (try --help)");
}

Status unknown_argument(std::string_view arg) {
  return Status::InvalidArgument("unknown argument '" + shown_value(arg) + "' (try --help)");
}

// No path or name of ours is as long as PATH_MAX; a longer value (a paste
// gone wrong) is refused at once, so that no later message quotes it whole.
Status check_length(const LongOption& option, std::string_view text) {
  // PATH_MAX counts the closing null, so the longest value taken is PATH_MAX - 1 characters.
  if (text.size() < PATH_MAX) return Status::OK();
  return Status::InvalidArgument("--" + option.name + ": a value of " +
                                 std::to_string(text.size()) +
                                 " characters is longer than any path or name ('" +
                                 shown_value(text) + "')");
}

// Takes the value of option `option`.
Status take(const LongOption& option, const char* value, Options* options) {
  // getopt_long leaves optarg null when no value was given, and a string_view must not be built
  // from null. Only --rigctld has to tell null from empty, so it tests `value` itself.
  const std::string_view text = value ? value : "";
  switch (option.kind) {
    case Kind::kHelp:
      options->help = true;
      break;
    case Kind::kVersion:
      options->version = true;
      break;
    case Kind::kPort:
      // getopt_long counts "--port=" and an empty next word as values, so emptiness has to be
      // caught here, with the same message as a missing value.
      if (text.empty()) return Status::InvalidArgument(needs_a_value(option));
      // The result replaces the default method even when it is null, but then the parse fails at
      // once, before parse_options() dereferences the method.
      options->port.method = find_port_method(text);
      if (!options->port.method) {
        std::vector<std::string> names;
        for (const PortMethod& method : port_methods()) names.push_back(method.name);
        return Status::InvalidArgument("unknown port method '" + shown_value(text) + "' (use " +
                                       one_of(names) + ")");
      }
      break;
    case Kind::kChip:
      if (text.empty()) return Status::InvalidArgument(needs_a_value(option));
      // As with the port method, an unknown name leaves a null chip behind, so an Options from a
      // failed parse must not be used.
      options->chip = find_chip(text);
      if (!options->chip) {
        std::vector<std::string> names;
        for (const Chip& chip : chips()) names.emplace_back(chip.name);
        return Status::InvalidArgument("unknown chip '" + shown_value(text) + "' (use " +
                                       one_of(names) + ")");
      }
      break;
    case Kind::kTrace:
      if (text.empty()) return Status::InvalidArgument(needs_a_value(option));
      if (Status length = check_length(option, text); !length.ok()) return length;
      options->port.trace_file = text;
      break;
    case Kind::kSettings:
      if (text.empty()) return Status::InvalidArgument(needs_a_value(option));
      if (Status length = check_length(option, text); !length.ok()) return length;
      options->settings_path = text;
      break;
    case Kind::kRigctld:
      // Null is a bare --rigctld and takes the default address; empty is "--rigctld=" and is
      // refused. Other text is stored as it stands, without a check of its form here.
      if (!value) {
        options->rigctld_address = kDefaultRigctlAddress;
      } else if (text.empty()) {
        return Status::InvalidArgument("--rigctld= needs a value after the '=': --rigctld=" +
                                       option.value + ", or no '=' for " +
                                       std::string(kDefaultRigctlAddress));
      } else {
        options->rigctld_address = text;
      }
      break;
    case Kind::kNotRigctld:
      return Status::InvalidArgument("unknown argument '--rigctl' (the server is --rigctld)");
    case Kind::kHeadless:
      options->headless = true;
      break;
    case Kind::kMethodOption:
      if (text.empty()) return Status::InvalidArgument(needs_a_value(option));
      if (Status length = check_length(option, text); !length.ok()) return length;
      // Stored whether or not the chosen method takes it, because --port may still follow. A
      // repeated option replaces its earlier value.
      options->port.values[option.name] = text;
      break;
  }
  return Status::OK();
}

}  // namespace

// Options are added to what `options` already holds and flags are not cleared, so start from a
// fresh Options. getopt's state is global: two threads must not parse at once.
Status parse_options(int argc, const char* const* argv, Options* options) {
  // Owns the names that getopt_table points to, so it must outlive that table and stay unchanged
  // during the scan.
  const std::vector<LongOption> table = long_options();
  std::vector<option> getopt_table;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // With a null flag getopt_long returns the last field, the row's code, instead of storing it
    // somewhere.
    getopt_table.push_back({table[i].name.c_str(), table[i].has_arg, nullptr,
                            kFirstLong + static_cast<int>(i)});
  }
  // The row of zeros tells getopt_long where the table ends.
  getopt_table.push_back({nullptr, 0, nullptr, 0});

  // "-": every argument in order, a word that is no option as 1; ":": a
  // missing value as ':'. No message of getopt's own; optind 0 starts
  // afresh (glibc).
  opterr = 0;
  optind = 0;
  // With "-" getopt_long never reorders argv, so the cast writes nothing.
  char* const* args = const_cast<char* const*>(argv);
  for (;;) {
    const int got = getopt_long(argc, args, "-:h", getopt_table.data(), nullptr);
    if (got == -1) break;
    if (got == 'h') {
      options->help = true;
    } else if (got >= kFirstLong) {
      Status status = take(table[static_cast<std::size_t>(got - kFirstLong)], optarg, options);
      if (!status.ok()) return status;
    } else if (got == ':') {
      // optopt names the long option whose value is missing (the last word).
      if (optopt >= kFirstLong) {
        const LongOption& option = table[static_cast<std::size_t>(optopt - kFirstLong)];
        return Status::InvalidArgument(needs_a_value(option));
      }
      return unknown_argument(argv[optind - 1]);
    } else if (got == 1) {
      return unknown_argument(optarg);
    } else {  // '?'
      // A long option that takes no value was given one: for "--help=yes" optopt is 256, which
      // leads back to row 0.
      if (optopt >= kFirstLong) {
        return Status::InvalidArgument(
            "--" + table[static_cast<std::size_t>(optopt - kFirstLong)].name + " takes no value");
      }
      // The option is rebuilt from optopt because the word may hold several letters: "-hx" is
      // refused as "-x", and in the middle of such a word optind has not yet moved on.
      if (optopt != 0) return unknown_argument(std::string("-") + static_cast<char>(optopt));
      // An optopt of 0 means a long name that is unknown or ambiguous; optind is already past it,
      // so the word is at optind - 1.
      return refused_long_option(argv[optind - 1], table);
    }
  }
  // After "--": words that are no options, and the program takes none.
  if (optind < argc) return unknown_argument(argv[optind]);

  // Waits for the end of the scan so that "--device=/dev/parport1 --port=ppdev" works as well as
  // the reverse. Without --port the default method is the one asked. Each stored name came from a
  // method's row, so `owners` has at least one entry.
  for (const auto& [name, value] : options->port.values) {
    if (takes_option(*options->port.method, name)) continue;
    std::vector<std::string> owners;
    for (const PortMethod& method : port_methods()) {
      if (takes_option(method, name)) owners.push_back(std::string("--port=") + method.name);
    }
    return Status::InvalidArgument("--" + name + " goes with " + one_of(owners));
  }
  // Without a terminal the network is the only way to tune.
  if (options->headless && options->rigctld_address.empty() && !options->help && !options->version) {
    return Status::InvalidArgument(
        "--headless needs --rigctld: without a terminal only network clients can tune the VFO "
        "(--rigctld=" + std::string(kDefaultRigctlAddress) + ")");
  }
  return Status::OK();
}

std::string usage_text() {
  struct Line {
    std::string left, right;
  };
  std::vector<Line> lines;
  lines.push_back({"--port=METHOD", "how to reach the printer port, one of:"});
  for (const PortMethod& method : port_methods()) {
    std::string help = method.help;
    // The mark follows the first row of the table, so that row must be the method Options starts
    // with. Comparing addresses needs port_methods() to give the same table on each call.
    if (&method == &port_methods().front()) help += " (default)";
    lines.push_back({std::string("  ") + method.name, help});
  }
  for (const PortMethod& method : port_methods()) {
    for (const PortBackendOption& option : method.options) {
      // An option that two methods share gets a line under each, unlike its single row in
      // long_options().
      lines.push_back({std::string("--") + option.name + "=" + option.value,
                       std::string("with ") + method.name + ": " + option.help});
    }
  }
  lines.push_back({"--chip=NAME", "the DDS chip on the lines, one of:"});
  for (const Chip& chip : chips()) {
    std::string help(chip.help);
    if (&chip == &default_chip()) help += " (default)";
    lines.push_back({"  " + std::string(chip.name), help});
  }
  lines.push_back({"--trace=FILE", "append every byte written to the data register to FILE"});
  lines.push_back({"--settings=FILE", "keep the settings in FILE (default SETTINGS.VFO in the\n"
                                      "current directory)"});
  lines.push_back({"--rigctld[=[ADDR:]PORT]",
                   "let programs that speak Hamlib's rigctld protocol (rig\n"
                   "model 2, NET rigctl) tune the VFO; listens on PORT\n"
                   "(default 4532) of ADDR (default 127.0.0.1; IPv4, or\n"
                   "IPv6 in brackets)"});
  lines.push_back({"--headless", "run without a terminal, as a service: needs --rigctld;\n"
                                 "what happens goes to standard error, one line each"});
  lines.push_back({"--help", "show this text and exit"});
  lines.push_back({"--version", "show the version and exit"});

  // An option too long for the left column has its help on the next line.
  constexpr std::size_t kWidest = 20;
  std::size_t width = 0;
  for (const Line& line : lines) {
    // "--status-file=FILE" has 18 characters and counts; "--rigctld[=[ADDR:]PORT]" has 23 and
    // would push the whole column to the right, so it does not.
    if (line.left.size() <= kWidest) width = std::max(width, line.left.size());
  }
  std::string text =
      "Usage: ddsvfo [OPTION]...\n"
      "A VFO for an AD9832/AD9835 DDS on the PC printer port. Settings are kept\n"
      "in SETTINGS.VFO in the current directory unless --settings names another\n"
      "file; F10 in the program shows help.\n"
      "\n";
  for (const Line& line : lines) {
    // A help text's further lines begin under its first.
    std::string right = line.right;
    for (std::size_t at = right.find('\n'); at != std::string::npos; at = right.find('\n', at)) {
      // width + 4 is the margin of 2, the left column and the gap of 2. ++at steps past the
      // newline, so the spaces land after it and the next find does not meet the same newline
      // again.
      right.insert(++at, width + 4, ' ');
    }
    // `width` is the longest left part within kWidest, so anything longer is beyond kWidest too.
    // The test also keeps the subtraction below from wrapping around.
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
