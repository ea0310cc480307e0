// Faults of i3's connections, against the fake i3, at every step of a run:
// i3 hangs up or never answers, or another connection than the one a wait
// reads ends. The built tool runs as a child in a process group of its own,
// so that each test can also tell that nothing it started is left running.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/expected_commands.h"
#include "testing/faulty_launch.h"
#include "testing/tool_session.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;
using testing::HasSubstr;
using testing::StartsWith;

constexpr auto kSettle = 300ms;  // how long a stalled tool is watched before it is judged
const std::string kShow = showCommand();

bool isShrink(const Request& r) { return r.type == ipc::I3Command && r.payload.ends_with(" resize shrink height"); }

// The requests of an undisturbed run, in order. After a launch's placement
// the run reads the tree again and again for a while, each time alike:
// only the first of those counts.
std::vector<Request> cleanRun(bool windowExists) {
  ToolSession run(calmI3(windowExists));
  start(run);
  playUntil(run, SIZE_MAX);
  EXPECT_EQ(run.finish(), 0) << run.err();
  auto steps = run.fake.requests();
  auto placed = std::find_if(steps.begin(), steps.end(), [](const Request& r) { return isShrink(r); });
  if (placed != steps.end() && steps.end() - placed > 1) steps.erase(placed + 2, steps.end());
  return steps;
}

std::string describe(const Request& r, int index) {
  return "request " + std::to_string(index) + " on connection " + std::to_string(r.connection) + ": type " +
         std::to_string(r.type) + " " + r.payload;
}

TEST(FakeI3FaultHangUp, AtEachStepTheRunEndsWithTheRightStopAndNothingLeft) {
  for (bool windowExists : {true, false}) {
    auto steps = cleanRun(windowExists);
    ASSERT_GE(steps.size(), windowExists ? 2u : 12u);
    for (int k = 0; k < static_cast<int>(steps.size()); k++) {
      SCOPED_TRACE(describe(steps[k], k));
      ToolSession run(calmI3(windowExists, [&](const Request& r, int index, std::optional<std::string> calm) {
        if (index != k) return calm;
        run.fake.closeConnection(r.connection);
        return std::optional<std::string>();
      }));
      start(run);
      playUntil(run, SIZE_MAX);
      const Request& step = steps[k];
      if (k > 0 && isShrink(steps[k - 1])) {
        // The window is placed: with i3 gone there is nothing left to dock.
        EXPECT_EQ(run.finish(), 0);
        EXPECT_EQ(run.err(), "");
      } else if (step.type == ipc::I3Subscribe) {
        EXPECT_EQ(run.finish(), 1);
        EXPECT_THAT(run.err(), HasSubstr(" Can't subscribe: "));
      } else if (step.payload == kShow) {
        // A show that fails is logged; the run itself has done its part.
        EXPECT_EQ(run.finish(), 0);
        EXPECT_THAT(run.err(), HasSubstr(" ERROR " + kShow + "\n"));
      } else {
        EXPECT_EQ(run.finish(), 2);
        EXPECT_THAT(run.err(), StartsWith("panic: "));
      }
      // Nothing goes out after the step that failed: the retried placement
      // commands fail at the write, before they reach i3.
      EXPECT_EQ(run.fake.requests().size(), static_cast<size_t>(k) + 1) << testing::PrintToString(requestTexts(run));
      EXPECT_TRUE(run.nothingLeft());
    }
  }
}

TEST(FakeI3FaultSilence, AtEachStepTheToolWaitsAsleepAndSendsNothingMore) {
  for (bool windowExists : {true, false}) {
    auto steps = cleanRun(windowExists);
    for (int k = 0; k < static_cast<int>(steps.size()); k++) {
      SCOPED_TRACE(describe(steps[k], k));
      ToolSession run(calmI3(windowExists, [&](const Request&, int index, std::optional<std::string> calm) {
        return index == k ? std::nullopt : calm;
      }));
      start(run);
      playUntil(run, static_cast<size_t>(k) + 1);
      ASSERT_TRUE(run.fake.waitForRequests(static_cast<size_t>(k) + 1, kRunBound));
      std::this_thread::sleep_for(kSettle);
      EXPECT_TRUE(run.blocked()) << run.err();
      EXPECT_EQ(run.fake.requests().size(), static_cast<size_t>(k) + 1);
      run.kill();
      EXPECT_TRUE(run.nothingLeft());
    }
  }
}

TEST(FakeI3FaultEventConnection, AnotherTypesConnectionGoneLeavesTheWaitAsleepAndTheWindowStillPlaced) {
  ToolSession run(calmI3());
  start(run);
  ASSERT_TRUE(run.launched());
  for (const auto& r : run.fake.requests()) {
    if (r.type == ipc::I3Subscribe && r.payload != R"(["window"])") run.fake.closeConnection(r.connection);
  }
  std::this_thread::sleep_for(kSettle);
  EXPECT_TRUE(run.blocked());
  playUntil(run, SIZE_MAX);
  EXPECT_EQ(run.finish(), 0) << run.err();
  EXPECT_TRUE(run.nothingLeft());
}

}  // namespace
