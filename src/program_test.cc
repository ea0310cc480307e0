// The program a launch starts: how it is started, and what its failures and
// its ending do to the run.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/expected_commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

struct ChildCase {
  const char* name;
  std::vector<std::string> args;    // after the tool's options; "PROGRAM" stands for the recording script
  std::string onPath;               // when set, the script is also put on PATH under this name
  std::vector<std::string> argv;    // what the program received after its name
  bool startsOnPath = false;        // the one started is the script on PATH, not PROGRAM
  bool stdinClosed = false;         // the tool starts with its standard input closed
};

TEST(ToggleLaunch, StartsTheChildWithItsArgumentsAndNothingElse) {
  const ChildCase cases[] = {
      {"no arguments", {"--", "PROGRAM"}, "", {}},
      {"arguments kept apart and in order", {"--", "PROGRAM", "a b", "", "-x", "--"}, "", {"a b", "", "-x", "--"}},
      {"found on PATH", {"swoop-recorder", "one"}, "swoop-recorder", {"one"}, true},
      {"the default terminal", {}, "i3-sensible-terminal", {}, true},
      {"the terminal that -t names", {"-t", "swoop-term"}, "swoop-term", {}, true},
      {"a command beside -t", {"-t", "swoop-term", "--", "PROGRAM", "x"}, "swoop-term", {"x"}},
      // The tool's first socket then gets descriptor 0: it must stay the
      // tool's, and the program still gets /dev/null.
      {"started with standard input closed", {"--", "PROGRAM"}, "", {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session;
    if (!c.onPath.empty()) session.writeProgram(session.fake.binDir() + "/" + c.onPath);
    auto args = c.args;
    for (auto& a : args) {
      if (a == "PROGRAM") a = session.program();
    }
    session.start(args, {.stdinClosed = c.stdinClosed});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);

    std::string expected;
    for (const auto& a : c.argv) expected += "[" + a + "]\n";
    expected += "cwd " + session.dir() + "\nprobe inherited\n";
    std::string record = session.record();
    ASSERT_TRUE(record.starts_with(expected)) << record;
    // Descriptors: the three streams on /dev/null, and only bash's own hold on its script.
    std::map<int, std::string> fds;
    static const std::regex fdLine(R"( (\d+) -> (.*)$)");
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, fdLine)) fds[std::stoi(m[1])] = m[2];
    }
    std::string script = c.startsOnPath ? session.fake.binDir() + "/" + c.onPath : session.program();
    EXPECT_EQ(fds, (std::map<int, std::string>{{0, "/dev/null"}, {1, "/dev/null"}, {2, "/dev/null"}, {255, script}}));
    // Nothing blocked, nothing ignored.
    std::smatch masks;
    ASSERT_TRUE(std::regex_search(record, masks, std::regex("SigBlk:\t([0-9a-f]+)\nSigIgn:\t([0-9a-f]+)\n")));
    EXPECT_EQ(std::stoull(masks[1], nullptr, 16), 0u);
    EXPECT_EQ(std::stoull(masks[2], nullptr, 16), 0u) << masks[2];
  }
}

TEST(ToggleLaunch, AProgramThatCannotStartStopsTheRunWithNothingMarked) {
  struct {
    const char* name;
    std::string program;
    std::string message;
  } cases[] = {
      {"not on PATH", "no-such-program-for-i3swoop",
       R"(panic: exec: "no-such-program-for-i3swoop": executable file not found in $PATH)"},
      {"not executable", "plain", "panic: fork/exec DIR/plain: permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session;
    std::ofstream(session.dir() + "/plain") << "#!/bin/sh\n";  // without an execute bit
    session.start({"--", c.program == "plain" ? session.dir() + "/plain" : c.program});
    EXPECT_EQ(session.finish(), 2);
    std::string message = std::regex_replace(c.message, std::regex("DIR"), session.dir());
    EXPECT_THAT(session.err(), ::testing::StartsWith(message + "\n\n"));
    EXPECT_THAT(session.commands(), std::vector<std::string>{});
    EXPECT_EQ(session.fake.connections(), 7);  // the listener was up before the launch
  }
}

TEST(ToggleLaunch, AProgramThatFailsBeforeItsWindowStopsTheRun) {
  struct {
    const char* name;
    std::string body;
    std::string ending;
  } cases[] = {
      {"exit status", "exit 3", "exit status 3"},
      {"killed", "kill -KILL $$", "signal: killed"},
      {"crashed", "kill -SEGV $$", "signal: segmentation fault"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session;
    std::string program = session.script("fails", c.body);
    session.start({"--", program});
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(session.err(), ::testing::StartsWith("panic: \"" + program + "\" ended before opening a window: " +
                                                     c.ending + "\n\n"));
    EXPECT_THAT(session.commands(), ::testing::IsEmpty());
  }
  // Named as given, found on PATH.
  ToolSession session;
  std::ofstream(session.fake.binDir() + "/swoop-failer") << "#!/bin/sh\nexit 1\n";
  std::filesystem::permissions(session.fake.binDir() + "/swoop-failer", std::filesystem::perms::owner_all);
  session.start({"swoop-failer"});
  EXPECT_EQ(session.finish(), 2);
  EXPECT_THAT(session.err(), ::testing::StartsWith("panic: \"swoop-failer\" ended before opening a window: exit status 1\n"));
}

// A program that ends well may have handed its window to another process.
TEST(ToggleLaunch, AProgramThatEndsWellIsStillWaitedFor) {
  ToolSession session;
  std::string done = session.dir() + "/done";
  session.start({"--", session.script("hands-over", "touch " + done)});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(done); }));
  std::this_thread::sleep_for(100ms);  // the end of the program has been seen by now
  ASSERT_TRUE(session.newWindow());
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.err(), "");
}

TEST(ToggleLaunch, GivesUpWhenNoWindowComesWithinTheBound) {
  ToolSession session;
  std::string pidFile = session.dir() + "/pid";
  std::string program = session.script("slow", "echo $$ > " + pidFile + "\nexec sleep 30");
  session.start({"--", program}, {.env = {"I3SWOOP_WINDOW_SECONDS=1"}});
  EXPECT_EQ(session.finish(), 2);
  EXPECT_THAT(session.err(),
              ::testing::StartsWith("panic: no window appeared within 1 s of starting \"" + program + "\"\n\n"));
  EXPECT_THAT(session.commands(), ::testing::IsEmpty());
  // The program is left running, and does not hold the run's turn.
  pid_t pid = std::stoi(readFile(pidFile));
  EXPECT_EQ(::kill(pid, 0), 0) << "the program was ended";
  session.start({"--", program});
  EXPECT_EQ(session.finish(1), 0);
  EXPECT_THAT(session.requestsFrom(7), ::testing::Not(::testing::IsEmpty())) << "the next run did nothing";
  ::kill(pid, SIGKILL);
}

}  // namespace
