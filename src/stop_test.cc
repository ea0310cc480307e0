#include "stop.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/log_lines.h"
#include "testing/tool_run.h"
#include "testing/tool_session.h"

namespace {

using ::testing::ExitedWithCode;

// Each stop runs in a death-test child that starts its own threads.
class Stop : public ::testing::Test {
 protected:
  // The threadsafe style runs the test binary again for the child instead of going on from a bare
  // fork, so the child's threads start in a fresh process.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Stop, FatalStopNamesTheStoppingThread) {
  EXPECT_EXIT(
      fatalStop("no way"), ExitedWithCode(2), "^panic: no way\n\nthread main:\n.+");
  EXPECT_EXIT(
      {
        std::thread([] {
          setThreadName("window-wait");
          fatalStop("from afar");
        }).join();
      },
      ExitedWithCode(2), "^panic: from afar\n\nthread window-wait:\n.+");
}

// The message stays as it is described; a reason, for the user who has to
// find what to fix, opens the trace.
TEST_F(Stop, AReasonOpensTheTrace) {
  EXPECT_EXIT(fatalStop("exit status 1", "while finding i3: it was not there"), ExitedWithCode(2),
              "^panic: exit status 1\n\nwhile finding i3: it was not there\n\nthread main:\n  [^\n]+\n");
}

// The trace is for the user who reads it: the tool's own functions by name,
// innermost first, and nothing only a debugger can read (addresses, offsets,
// mangled names, the frames of libc).
TEST(StopTrace, NamesTheToolsOwnFunctionsAndNothingElse) {
  testing_i3::ChildRun tool({.args = {"-p", "middle"}, .inherit = false, .env = {"PATH=/nonexistent"}});
  ASSERT_EQ(tool.wait(std::chrono::seconds(30)), 2);
  const std::string head =
      "panic: unknown position\n\n\"middle\" is not one of top, bottom, left, right\n\n"
      "thread main:\n  runCommandLine(int, char**)\n";
  const std::string err = tool.err();
  ASSERT_EQ(err.substr(0, head.size()), head);
  std::istringstream frames(err.substr(head.size()));
  for (std::string line; std::getline(frames, line);) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(line.starts_with("  ")) << "not a frame";
    for (const char* debuggers : {"0x", "+", "[", "/", "_Z", "libc", "_start"})
      EXPECT_EQ(line.find(debuggers), std::string::npos) << debuggers;
  }
}

// The functions of the launch's own threads have no exported names (they
// are the tool's internals); the trace names them from the tool's full
// symbol table.
TEST(StopTrace, NamesTheFunctionsOfTheLaunchsThreads) {
  for (bool programFails : {true, false}) {
    SCOPED_TRACE(programFails ? "the program wait" : "the window wait");
    testing_i3::ToolSession session;
    session.start({"--", programFails ? session.script("fails", "exit 3") : session.program()});
    if (!programFails) {
      ASSERT_TRUE(session.launched());
      session.fake.closeConnection(session.windowConnection());
    }
    ASSERT_EQ(session.finish(), 2);
    const std::string trace = programFails ? "\n\nthread program-wait:\n  (anonymous namespace)::watchProgram("
                                           : "\n\nthread window-wait:\n  (anonymous namespace)::waitForWindow(";
    EXPECT_THAT(session.err(), ::testing::HasSubstr(trace));
    EXPECT_THAT(session.err(), ::testing::Not(::testing::HasSubstr("without an exported name")));
  }
}

TEST_F(Stop, FirstOfTwoConcurrentStopsWins) {
  auto onePanic = [](const std::string& err) {
    size_t first = err.find("panic: ");
    // With no panic at all, first is npos, and the comparison with 0 ends the check before first +
    // 1 could wrap to 0.
    return first == 0 && err.find("panic: ", first + 1) == std::string::npos;
  };
  EXPECT_EXIT(
      {
        std::thread a([] { fatalStop("a"); });
        std::thread b([] { fatalStop("b"); });
        a.join();
        b.join();
      },
      ExitedWithCode(2), ::testing::Truly(onePanic));
}

TEST_F(Stop, LogLinesEndWithOneLineEnd) {
  const std::string& s = testing_i3::kLogStamp;
  // An empty text leaves only the stamp, which ends in a space, so the third line still gets its
  // line end.
  EXPECT_EXIT(
      {
        logLine("plain");
        logLine("change = focus\n");
        logLine("");
        _exit(0);
      },
      ExitedWithCode(0), "^" + s + "plain\n" + s + "change = focus\n" + s + "\n$");
}

TEST_F(Stop, FatalLogStopWritesOneLogLine) {
  EXPECT_EXIT(fatalLogStop("cannot listen"), ExitedWithCode(1), "^" + testing_i3::kLogStamp + "cannot listen\n$");
}

// -n hangs the nagbar on this: it must see the message once standard error
// has all of it, from whichever thread stops, before the exit.
void hookToStderr(std::string_view message) { writeOut(2, "hook: " + std::string(message) + "|"); }

TEST_F(Stop, TheHookGetsTheMessageAfterStandardError) {
  const std::string& s = testing_i3::kLogStamp;
  EXPECT_EXIT(
      {
        onStop(hookToStderr);
        fatalLogStop("Can't subscribe: no\n");
      },
      ExitedWithCode(1), "^" + s + "Can't subscribe: no\nhook: Can't subscribe: no\\|$");
  EXPECT_EXIT(
      {
        onStop(hookToStderr);
        std::thread([] { fatalStop("from afar"); }).join();
      },
      ExitedWithCode(2), "^panic: from afar\n\nthread .+\n(.+\n)+hook: panic: from afar\\|$");
  // The bar shows the reason, which says more than the message.
  EXPECT_EXIT(
      {
        onStop(hookToStderr);
        fatalStop("exit status 1", "while finding i3: it was not there");
      },
      ExitedWithCode(2), "^panic: exit status 1\n\nwhile finding i3: it was not there\n\nthread .+\n(.+\n)+"
      "hook: panic: while finding i3: it was not there\\|$");
}

}  // namespace
