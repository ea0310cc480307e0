/*
 * Runs stops and log lines in death-test children and matches each child's exit status and its
 * standard error against a pattern or a predicate. Some children stop from the main thread and
 * some from threads they start, so both ways to the exit are covered. A hook set with onStop lives
 * only in its child, so no test has to take it down.
 */
#include "stop.h"

#include <unistd.h>

#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/log_lines.h"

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
      fatalStop("no way"), ExitedWithCode(2), "^panic: no way\n\nthread main \\[running\\]:\n.+");
  EXPECT_EXIT(
      {
        std::thread([] {
          setThreadName("window-wait");
          fatalStop("from afar");
        }).join();
      },
      ExitedWithCode(2), "^panic: from afar\n\nthread window-wait \\[running\\]:\n.+");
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
}

}  // namespace
