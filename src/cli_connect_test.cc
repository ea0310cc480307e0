// The runs that pass the command line and reach i3: with none to reach they
// stop at the socket's lookup, after the notice of -t if any; with one, a
// run connects once, hands the mark on and ends quietly.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ipc/socket.h"
#include "testing/command_line.h"
#include "testing/tool_session.h"

namespace {

namespace fs = std::filesystem;

using testing_i3::CommandLine;
using testing_i3::expectPanic;
using testing_i3::notice;
using testing_i3::Outcome;
using testing_i3::runTool;

std::string conflict(const std::string& terminal, const std::string& command) {
  return "\nAdditionally, i3swoop has been given conflicting instructions -- args plus -t\n"
         "The `-t " +
         terminal + "` argument is being ignored in favor of `" + command + "`\n";
}

// Runs that pass the command line reach i3, which here cannot be reached:
// the notice (if any) on stdout, then the stop with the error of the socket
// lookup.
TEST_F(CommandLine, ReachesTheConnection) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, ""},
      {"a command", {"gvim"}, ""},
      {"keyword in upper case", {"-p", "LEFT"}, ""},
      {"keyword attached, mixed case", {"-pLeft"}, ""},
      {"keyword long form", {"--p=bottom"}, ""},
      {"keyword long form, next argument", {"--p", "right"}, ""},
      {"keyword with dotted capital I", {"-p", "r\u0130ght"}, ""},
      {"options end at the command", {"gvim", "-p", "middle", "-x"}, ""},
      {"options end at --", {"--", "-p", "middle"}, ""},
      {"options end at a lone -", {"-", "-p", "middle"}, ""},
      {"options end at an empty argument", {"", "-x"}, ""},
      {"the last value wins", {"-p", "middle", "-p", "top"}, ""},
      {"height 1", {"-H", "1"}, ""},
      {"small height", {"-H", "0.00001"}, ""},
      {"smallest height", {"-H", "4.9e-324"}, ""},
      {"mark in UTF-8", {"-m", "\u00e9t\u00e9"}, ""},
      {"default terminal given", {"-t", "i3-sensible-terminal"}, ""},
      {"notice", {"-t", "xterm"}, notice("i3swoop xterm")},
      {"notice, terminal not split", {"-t", "xterm -e top"}, notice("i3swoop xterm -e top")},
      {"notice with conflict", {"-p", "left", "-t", "xterm", "htop"},
       notice("i3swoop -p left htop xterm") + conflict("xterm", "htop")},
      {"notice keeps other forms, drops -t pairs among the command",
       {"--t=xterm", "htop", "-t", "x"},
       notice("i3swoop --t=xterm htop xterm") + conflict("xterm", "htop -t x")},
      {"notice keeps the attached form", {"-txterm", "-t", "st"}, notice("i3swoop -txterm st")},
      {"show", {"-s"}, ""},
      {"hide", {"-x", "gvim"}, ""},
      {"hide all", {"-X"}, ""},
      {"hide the others, with show", {"-se", "-m", "gvim"}, ""},
      {"hide the others, with hide", {"-e", "-x"}, ""},
      {"an excluded flag set back", {"-s", "-x", "--s=false"}, ""},
      {"excluded flags after the command", {"gvim", "-s", "-x", "-X"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir + "/ran");
    Outcome got = runTool(c.args, dir);
    EXPECT_EQ(got.out, c.out);
    // runTool's environment has PATH alone.
    expectPanic(got, "exit status 1",
                "while finding i3: I3SOCK is not set, and \"i3 --get-socketpath\" exited with status 1 (it asks "
                "the X display, and DISPLAY is not set)");
    EXPECT_TRUE(i3Ran());
  }
}

// With an i3 to talk to, a run that passes the command line connects once,
// hands the mark to the toggle controller and ends with status 0, writing
// nothing. The fake shows a window that bears the run's mark, so the
// controller takes its short branch: the tree, then one show command.
TEST(CommandLineWithI3, ConnectsAndEndsQuietly) {
  struct Case {
    std::vector<std::string> args;
    std::string markName;
  };
  const std::vector<Case> cases = {
      {{}, "i3swoop"},
      {{"-p", "left", "-H", "0.5", "-m", "gvim", "gvim"}, "i3swoopgvim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markName);
    testing_i3::ToolSession session({.before = {.windows = {{.id = 4, .marks = {c.markName}}}}});
    session.start(c.args, {.bare = true});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.out(), "");
    EXPECT_EQ(session.err(), "");
    EXPECT_EQ(session.fake.connections(), 1);
    auto requests = session.fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, ipc::I3GetTree);
    EXPECT_EQ(requests[1].type, ipc::I3Command);
    EXPECT_EQ(requests[1].payload, "[con_mark=\"^" + c.markName + "$\"], scratchpad show");
  }
}

}  // namespace
