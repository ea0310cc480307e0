// A launch's wait for the new window: the built tool against a fake i3,
// with the window events i3 sends before the new window's, all at once or
// in thousands behind a wait held up on its log, and i3 gone while it
// waits.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ipc/socket.h"
#include "testing/expected_commands.h"
#include "testing/held_up_pipe.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

TEST(ToggleLaunch, TheFirstNewWindowIsTakenWhoeverMadeIt) {
  ToolSession session;
  session.start({"--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_TRUE(session.newWindow(111));  // another program's window came first
  session.sendWindowEvent(windowEvent());
  EXPECT_EQ(session.finish(), 0);
  EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=111], mark "i3swoop")",
                                                         placementAtTheTop()));
}

struct BurstCase {
  const char* name;
  std::vector<std::pair<std::string, int64_t>> before;  // the window events before "new": change, window
};

// i3 writes what happens in quick succession in one go: the new window's
// event comes in one read with others before it, or right behind them. The
// wait may be writing a change line, or not yet receiving, when it comes.
TEST(ToggleLaunch, EveryEventBeforeTheNewWindowIsLoggedOnceInOrderAndTheWindowTaken) {
  const BurstCase cases[] = {
      {"one focus", {{"focus", 77}}},
      {"one title", {{"title", 77}}},
      {"five titles", {{"title", 77}, {"title", 77}, {"title", 77}, {"title", 77}, {"title", 77}}},
      {"titles, focus and moves of other windows",
       {{"title", 77}, {"focus", 78}, {"move", 79}, {"title", 77}, {"title", 77}, {"focus", 77}, {"move", 78}}},
  };
  for (const auto& c : cases) {
    for (bool oneWrite : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (oneWrite ? ", in one write" : ", in separate writes"));
      ToolSession session;
      session.start({"--", session.program()});
      ASSERT_TRUE(session.launched());
      std::vector<std::string> frames, logged;
      for (const auto& [change, id] : c.before) {
        frames.push_back(ipc::encodeFrame(kWindowEventFrame, windowEvent({.change = change, .id = id})));
        logged.push_back("change = " + change);
      }
      frames.push_back(ipc::encodeFrame(kWindowEventFrame, windowEvent()));
      std::string all;
      for (const auto& frame : frames) all += frame;
      if (oneWrite) {
        session.fake.send(session.windowConnection(), all);
      } else {
        for (const auto& frame : frames) session.fake.send(session.windowConnection(), frame);
      }
      EXPECT_EQ(session.finish(), 0) << session.err();
      EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=94131184653536], mark "i3swoop")",
                                                             placementAtTheTop()));
      EXPECT_EQ(logTexts(session.err()), logged);
    }
  }
}

// A wait held up on its first line (its standard error a full pipe nobody
// reads for a while) while thousands of events arrive: the window's, behind
// them, is not lost. Changes in alternation each take a place in the
// backlog; one change over and over takes one.
TEST(ToggleLaunch, AHeldUpWaitLosesNoWindowBehindThousandsOfEvents) {
  const struct {
    const char* name;
    std::vector<std::string> changes;  // sent in turn
    int count;
  } cases[] = {{"different changes in alternation", {"title", "focus"}, 1500},
               {"one change over and over", {"title"}, 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session;
    HeldUpPipe err(session.dir() + "/err.fifo");
    session.start({"--", session.program()},
                  {.env = {"I3SWOOP_WINDOW_SECONDS=5"}, .errPath = session.dir() + "/err.fifo"});
    ASSERT_TRUE(session.launched());
    std::string all;
    for (int k = 0; k < c.count; ++k) {
      const std::string& change = c.changes[k % c.changes.size()];
      all += ipc::encodeFrame(kWindowEventFrame, R"({"change":")" + change + R"(","container":{"id":77}})");
    }
    all += ipc::encodeFrame(kWindowEventFrame, windowEvent());
    session.fake.send(session.windowConnection(), all);
    // Every event read, the wait blocked on its line.
    ASSERT_TRUE(eventually([&] { return session.blocked(); }));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(session.blocked());
    std::string logged;
    ASSERT_TRUE(eventually([&] {
      logged = err.release();
      return session.ended();
    }, kRunBound));
    logged = err.release();
    EXPECT_EQ(session.finish(), 0) << logged.substr(logged.size() - std::min<size_t>(logged.size(), 300));
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=94131184653536], mark "i3swoop")",
                                                           placementAtTheTop()));
    EXPECT_EQ(logTexts(logged).size(), static_cast<size_t>(c.count));
  }
}

TEST(ToggleLaunch, StopsWhenI3GoesAwayWhileWaitingForTheWindow) {
  for (bool everyConnection : {false, true}) {
    SCOPED_TRACE(everyConnection ? "i3 gone" : "the window event connection gone");
    ToolSession session;
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    if (everyConnection) {
      for (int k = 0; k < session.fake.connections(); ++k) session.fake.closeConnection(k);
    } else {
      session.fake.closeConnection(session.windowConnection());
    }
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(session.err(),
                ::testing::StartsWith("panic: lost the connection to i3 while waiting for the new window\n\n"));
    EXPECT_THAT(session.commands(), std::vector<std::string>{});
  }
}

}  // namespace
