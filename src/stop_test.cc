#include "stop.h"

#include <unistd.h>

#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ExitedWithCode;

// Each stop runs in a death-test child that starts its own threads.
class Stop : public ::testing::Test {
 protected:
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

const char* const kStamp = "[0-9]{4}/(0[1-9]|1[0-2])/(0[1-9]|[12][0-9]|3[01]) ([01][0-9]|2[0-3]):[0-5][0-9]:[0-6][0-9] ";

TEST_F(Stop, LogLinesEndWithOneLineEnd) {
  std::string s = kStamp;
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
  EXPECT_EXIT(fatalLogStop("cannot listen"), ExitedWithCode(1), "^" + std::string(kStamp) + "cannot listen\n$");
}

}  // namespace
