// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace ddsvfo {
namespace {

// Checks the command line from outside: each test hands words to parse(), which puts a program
// name in front, since getopt_long starts reading at argv[1], and passes back both the verdict and
// the message. Tables of cases cover accepted forms, refused ones and the wording of refusals, and
// the help text is compared down to its spacing. Some loops walk port_methods(), so a new method
// or option is tested without a new case. Cases mostly start from a fresh Options, because
// parse_options() adds to what it is given and resets nothing.
bool parse(std::vector<const char*> args, Options* options, std::string* error) {
  args.insert(args.begin(), "ddsvfo");
  const Status status = parse_options(static_cast<int>(args.size()), args.data(), options);
  *error = status.message();
  return status.ok();
}

TEST(Options, NoArgumentsMeansPpdevAndNothingElse) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({}, &options, &error));
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  // The method is set although no --port was given; parse_options() dereferences it, so the
  // default may not be null.
  EXPECT_STREQ(options.port.method->name, "ppdev");
  EXPECT_TRUE(options.port.values.empty());
  EXPECT_TRUE(options.port.trace_file.empty());
  EXPECT_TRUE(options.rigctld_address.empty());
  // Spelled out instead of using kSettingsFileName, so that a change of the default file name
  // shows up here.
  EXPECT_EQ(options.settings_path, "SETTINGS.VFO");
  EXPECT_FALSE(options.headless);
}

TEST(Options, SettingsFileIsNamed) {
  // The same value after an equals sign and as the next word; both must reach settings_path
  // unchanged.
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"--settings=/var/lib/ddsvfo/vfo.bin"},
        std::vector<const char*>{"--settings", "/var/lib/ddsvfo/vfo.bin"}}) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse(args, &options, &error)) << error;
    EXPECT_EQ(options.settings_path, "/var/lib/ddsvfo/vfo.bin");
  }
}

TEST(Options, RigctldListensOnLoopbackUnlessAnAddressIsNamed) {
  struct Case {
    const char* arg;
    const char* address;
  } cases[] = {
      {"--rigctld", "127.0.0.1:4532"},
      {"--rigctld=4533", "4533"},  // the server reads a bare port as 127.0.0.1's
      {"--rigctld=0.0.0.0:4532", "0.0.0.0:4532"},
      {"--rigctld=[::1]:4532", "[::1]:4532"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse({c.arg}, &options, &error)) << c.arg << ": " << error;
    // The parser fills in an address only for a bare --rigctld. "4533" stays "4533", with no host
    // put in front.
    EXPECT_EQ(options.rigctld_address, c.address);
  }
}

TEST(Options, PortOptionsAreTaken) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({"--port=sim", "--status-file=pins.txt", "--trace=t.txt"}, &options, &error));
  EXPECT_STREQ(options.port.method->name, "sim");
  // Compares the whole collection, so a stray extra entry fails as well. --trace is the program's
  // own option and must not turn up among the method's values.
  EXPECT_EQ(options.port.values, (PortBackendValues{{"status-file", "pins.txt"}}));
  EXPECT_EQ(options.port.trace_file, "t.txt");

  // Needs its own Options: the status-file value from the first parse would still be stored, and
  // the direct method would be refused because of it.
  Options direct;
  ASSERT_TRUE(parse({"--port=direct"}, &direct, &error));
  EXPECT_STREQ(direct.port.method->name, "direct");

  Options device;
  ASSERT_TRUE(parse({"--port=ppdev", "--device=/dev/parport1"}, &device, &error));
  EXPECT_STREQ(device.port.method->name, "ppdev");
  EXPECT_EQ(device.port.values, (PortBackendValues{{"device", "/dev/parport1"}}));
}

TEST(Options, ChipIsTheAd9832UnlessNamed) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({}, &options, &error));
  EXPECT_EQ(options.chip->name, "ad9832");
  for (const char* name : {"ad9835", "ad9833", "ad9834", "ad9837", "ad9838", "ad9850", "ad9851",
                           "ad9851x6"}) {
    Options named;
    // Kept in a named string because parse() receives only a pointer into it.
    const std::string arg = std::string("--chip=") + name;
    ASSERT_TRUE(parse({arg.c_str()}, &named, &error)) << error;
    EXPECT_EQ(named.chip->name, name);
  }
  const std::string help = usage_text();
  // The spacing fixes the column: "--chip=NAME" has 11 characters and 9 spaces follow, which is a
  // left column of 18 and a gap of 2. A longer option that still fits the column limit would widen
  // it and change these lines.
  EXPECT_NE(help.find("\n  --chip=NAME         the DDS chip on the lines, one of:\n"
                      "    ad9832            AD9832: 32-bit word, 2 registers, 25 MHz (default)\n"
                      "    ad9835            AD9835: as the AD9832, 50 MHz\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("\n    ad9851x6          AD9851 module, 6x on: the clock is the 6x system "
                      "clock\n"),
            std::string::npos)
      << help;
}

TEST(Options, BadArgumentsAreNamed) {
  struct Case {
    std::vector<const char*> args;
    // Only a part of the message; whole messages are compared in GnuFormsThatCannotWorkSayWhy.
    const char* mentions;
  } cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"-x"}, "-x"},
      {{"SETTINGS.VFO"}, "SETTINGS.VFO"},
      {{"--port=usb"}, "usb"},
      {{"--chip=ad9999"}, "unknown chip 'ad9999' (use ad9832, ad9835, ad9833"},
      {{"--chip"}, "--chip"},
      {{"--port"}, "--port"},
      {{"--trace="}, "--trace="},
      {{"--rigctld="}, "--rigctld="},
      {{"--rigctl"}, "--rigctl"},
      {{"--status-file=p.txt"}, "--status-file"},  // only with the simulator
      {{"--port=sim", "--device=/dev/parport1"}, "--device"},  // only with ppdev
      {{"--device=/dev/parport1", "--port=direct"}, "--device"},
  };
  // The last two cases put --device after --port and before it: the check of an option against its
  // method must not depend on their order.
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.args, &options, &error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

// Every option that takes a value says so when it is given none, with or
// without the equals sign.
TEST(Options, OptionWithoutAValueSaysItNeedsOne) {
  std::vector<std::pair<std::string, std::string>> options = {
      {"--port", "METHOD"}, {"--trace", "FILE"}, {"--settings", "FILE"}};
  // An option listed under two methods must have the same value word in both, because the parser
  // keeps the first and the message is compared with each.
  for (const PortMethod& method : port_methods()) {
    for (const PortBackendOption& option : method.options) {
      options.emplace_back(std::string("--") + option.name, option.value);
    }
  }
  for (const auto& [option, value] : options) {
    // The two forms take different ways through the parser: the bare option is reported by
    // getopt_long as lacking its value, while "--trace=" arrives with an empty value that take()
    // refuses. Both must give the same text.
    for (const std::string& arg : {option, option + "="}) {
      SCOPED_TRACE(arg);
      Options parsed;
      std::string error;
      // The tested option comes last, since a bare "--trace" would otherwise swallow the next word
      // as its value. With --port=sim even another method's option gets this message, because
      // ownership is checked only after the scan.
      EXPECT_FALSE(parse({"--port=sim", arg.c_str()}, &parsed, &error));
      EXPECT_EQ(error, option + " needs a value: " + option + "=" + value);
    }
  }
}

// The forms of any GNU program (getopt_long): the value after a space or an
// equals sign, unambiguous abbreviations, and "--" ending the options.
TEST(Options, GnuFormsAreTaken) {
  struct Case {
    // The abbreviations hold only while they are unique: a new option beginning with "p" would
    // make "--p=sim" ambiguous and fail its case.
    std::vector<const char*> args;
    const char* method;
    const char* status_file;  // "" for none
    const char* trace;
  } const kCases[] = {
      {{"--port=sim"}, "sim", "", ""},
      {{"--port", "sim"}, "sim", "", ""},
      {{"--po", "sim"}, "sim", "", ""},
      {{"--p=sim", "--stat=pins.txt"}, "sim", "pins.txt", ""},
      {{"--port", "sim", "--status-file", "pins.txt", "--trace", "t.txt"}, "sim", "pins.txt",
       "t.txt"},
      {{"--tr=t.txt", "--port=sim", "--"}, "sim", "", "t.txt"},
      {{"--"}, "ppdev", "", ""},
  };
  for (const Case& c : kCases) {
    // Gives the first word and the number of words, such as "--port ...5", to tell apart cases
    // that begin alike.
    SCOPED_TRACE(c.args[0] + std::string(" ...") + std::to_string(c.args.size()));
    Options options;
    std::string error;
    ASSERT_TRUE(parse(c.args, &options, &error)) << error;
    EXPECT_STREQ(options.port.method->name, c.method);
    EXPECT_EQ(port_backend_value(options.port.values, "status-file"), c.status_file);
    EXPECT_EQ(options.port.trace_file, c.trace);
  }
  Options options;
  std::string error;
  // "--hel" is the shortest form that still means --help, since "--he" also begins --headless.
  ASSERT_TRUE(parse({"--hel", "--vers"}, &options, &error)) << error;
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
}

TEST(Options, GnuFormsThatCannotWorkSayWhy) {
  struct Case {
    std::vector<const char*> args;
    // The whole message, compared exactly. Names after "is short for" come in the order of the
    // parser's table, so moving a row there changes the text expected here.
    const char* message;
  } const kCases[] = {
      {{"--port=sim", "--gpio=x"}, "'--gpio=x' is short for --gpio-chip or --gpio-lines"},
      {{"--help=yes"}, "--help takes no value"},
      {{"--", "--port=sim"}, "unknown argument '--port=sim' (try --help)"},
      {{"--port=sim", "extra"}, "unknown argument 'extra' (try --help)"},
      {{"--rigctld", "4533"}, "unknown argument '4533' (try --help)"},  // no = for an optional value
      {{"--trace"}, "--trace needs a value: --trace=FILE"},
      {{"--port", ""}, "--port needs a value: --port=METHOD"},
      {{"--rigctl"}, "unknown argument '--rigctl' (the server is --rigctld)"},
      {{"--he"}, "'--he' is short for --help or --headless"},
      {{"--headless", "--port=sim"},
       "--headless needs --rigctld: without a terminal only network clients can tune the VFO "
       "(--rigctld=127.0.0.1:4532)"},
      {{"--headless=yes", "--rigctld"}, "--headless takes no value"},
  };
  // In the "--headless=yes" case the refusal comes during the scan, before the rule that ties
  // --headless to --rigctld is looked at.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.args, &options, &error));
    EXPECT_EQ(error, c.message);
  }
}

// A value of 5,000 characters is not echoed whole: the message quotes its
// first 61 characters and "...".
TEST(Options, ALongValueIsCutInTheMessage) {
  // Must be at least PATH_MAX long, which is 4096 on Linux, or the path options would accept it.
  const std::string pasted(5000, 'x');
  // 61 characters and three dots make 64 in all.
  const std::string cut = std::string(61, 'x') + "...";
  const struct {
    std::string arg;
    std::string message;
  } kCases[] = {
      {pasted, "unknown argument '" + cut + "' (try --help)"},
      {"--port=" + pasted, "unknown port method '" + cut + "' (use "},
      {"--chip=" + pasted, "unknown chip '" + cut + "' (use "},
      {"--trace=" + pasted, "--trace: a value of 5000 characters is longer than any path or name ('" + cut + "')"},
      {"--settings=" + pasted, "--settings: a value of 5000 characters is longer than any path or name ('" + cut + "')"},
      {"--gpio-chip=" + pasted, "--gpio-chip: a value of 5000 characters is longer than any path or name ('" + cut + "')"},
  };
  // --gpio-chip is given without its method, yet the length is what gets reported: take() refuses
  // the value before ownership is checked.
  for (const auto& c : kCases) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse({c.arg.c_str()}, &options, &error));
    // Only the beginning is compared, because the port and chip messages go on with the list of
    // known names.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message);
    // Catches a message that starts correctly but still repeats the long value further on.
    EXPECT_LT(error.size(), 200u);
  }
}

TEST(Options, HeadlessGoesWithTheServer) {
  // One case has --headless first, the other has it last and shortened: the rule is applied after
  // the scan, so a later --rigctld counts.
  for (const std::vector<const char*>& args :
       {std::vector<const char*>{"--headless", "--rigctld"},
        std::vector<const char*>{"--rigctld=0.0.0.0:4532", "--head"}}) {
    Options options;
    std::string error;
    ASSERT_TRUE(parse(args, &options, &error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_FALSE(options.rigctld_address.empty());
  }
  Options options;
  std::string error;
  ASSERT_TRUE(parse({"--rigctld"}, &options, &error));
  // The server alone does not switch the terminal off.
  EXPECT_FALSE(options.headless);
  ASSERT_TRUE(parse({"--headless", "--help"}, &options, &error)) << error;
}

TEST(Options, HelpAndVersion) {
  Options options;
  std::string error;
  // --help does not end the parse, so the --version after it is still recorded.
  ASSERT_TRUE(parse({"--help", "--version"}, &options, &error));
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
  EXPECT_NE(usage_text().find("--port=METHOD"), std::string::npos);
}

// The help names each port method and each of its options with the method
// it goes with, so a new row of the table needs no change here.
TEST(Options, HelpListsEveryPortMethodAndItsOptions) {
  const std::string help = usage_text();
  EXPECT_NE(help.find("\n    ppdev             the kernel's /dev/parportN (default)\n"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("\n  --status-file=FILE  with sim: the status byte (e.g. 0x30) is read "
                      "from FILE\n                      (bit 5 is pin 12, bit 4 is pin 13)\n"),
            std::string::npos)
      << help;
  for (const PortMethod& method : port_methods()) {
    SCOPED_TRACE(method.name);
    // The space after the name keeps a method from being found as the mere beginning of a longer
    // name.
    EXPECT_NE(help.find(std::string("\n    ") + method.name + " "), std::string::npos);
    for (const PortBackendOption& option : method.options) {
      // The closing space also demands that the option fits the left column. One of more than 20
      // characters has its help on the next line, so a newline would follow it and this search
      // would fail.
      const std::string line = std::string("\n  --") + option.name + "=" + option.value + " ";
      const std::size_t at = help.find(line);
      ASSERT_NE(at, std::string::npos) << line;
      const std::string option_help = option.help;
      // Only the first line can be compared as it stands, since usage_text() indents the later
      // ones. Without a newline substr takes the whole text.
      const std::string first_line = option_help.substr(0, option_help.find('\n'));
      // Searches from `at` on, not just at it: an option shared by methods has a line for each,
      // and the first one found may belong to another method.
      EXPECT_NE(help.find(std::string("with ") + method.name + ": " + first_line, at),
                std::string::npos);

      Options options;
      std::string error;
      const std::string arg = std::string("--") + option.name + "=x";
      const std::string port = std::string("--port=") + method.name;
      EXPECT_TRUE(parse({port.c_str(), arg.c_str()}, &options, &error)) << error;
      // Any text will do as a value, since the parser stores it without asking what it means to
      // the method.
      EXPECT_EQ(port_backend_value(options.port.values, option.name), "x");
    }
  }
  std::size_t begin = 0;
  // Relies on the help ending in a newline. Otherwise the last find would give npos, end + 1 would
  // wrap to 0 and the loop would start over without end.
  while (begin < help.size()) {
    const std::size_t end = help.find('\n', begin);
    // The newline is not counted, so 79 characters leave the last column of an 80-column terminal
    // free.
    EXPECT_LE(end - begin, 79u) << help.substr(begin, end - begin);
    begin = end + 1;
  }
}

}  // namespace
}  // namespace ddsvfo
