#include "app/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace ddsvfo {
namespace {

bool parse(std::vector<const char*> args, Options* options, std::string* error) {
  args.insert(args.begin(), "ddsvfo");
  return parse_options(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(Options, NoArgumentsMeansPpdevAndNothingElse) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({}, &options, &error));
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);
  EXPECT_EQ(options.port.method, PortMethod::kPpdev);
  EXPECT_TRUE(options.port.device.empty());
  EXPECT_TRUE(options.port.trace_file.empty());
}

TEST(Options, PortOptionsAreTaken) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({"--port=sim", "--status-file=pins.txt", "--trace=t.txt"}, &options, &error));
  EXPECT_EQ(options.port.method, PortMethod::kSim);
  EXPECT_EQ(options.port.status_file, "pins.txt");
  EXPECT_EQ(options.port.trace_file, "t.txt");

  Options direct;
  ASSERT_TRUE(parse({"--port=direct"}, &direct, &error));
  EXPECT_EQ(direct.port.method, PortMethod::kDirect);

  Options device;
  ASSERT_TRUE(parse({"--port=ppdev", "--device=/dev/parport1"}, &device, &error));
  EXPECT_EQ(device.port.method, PortMethod::kPpdev);
  EXPECT_EQ(device.port.device, "/dev/parport1");
}

TEST(Options, BadArgumentsAreNamed) {
  struct Case {
    std::vector<const char*> args;
    const char* mentions;
  } cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"-x"}, "-x"},
      {{"SETTINGS.VFO"}, "SETTINGS.VFO"},
      {{"--port=usb"}, "usb"},
      {{"--port"}, "--port"},
      {{"--trace="}, "--trace="},
      {{"--status-file=p.txt"}, "--status-file"},  // only with the simulator
      {{"--port=sim", "--device=/dev/parport1"}, "--device"},  // only with ppdev
      {{"--device=/dev/parport1", "--port=direct"}, "--device"},
  };
  for (const Case& c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.args, &options, &error)) << c.args[0];
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
  }
}

TEST(Options, HelpAndVersion) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse({"--help", "--version"}, &options, &error));
  EXPECT_TRUE(options.help);
  EXPECT_TRUE(options.version);
  EXPECT_NE(usage_text().find("--port=METHOD"), std::string::npos);
}

}  // namespace
}  // namespace ddsvfo
