// The runs of the tool side by side, and the connections of one run: the
// turns that keep runs for one mark, and launches, apart, and the socket
// that every connection of a run dials.

#include <signal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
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

// A held key starts runs for one mark while the first is still launching.
TEST(ToggleTurns, ARunFindsItsMarkUnderWayAndDoesNothing) {
  ToolSession session;
  session.start({"--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_EQ(session.fake.connections(), 7);
  session.start({"--", session.program()});
  EXPECT_EQ(session.finish(1), 0);
  EXPECT_EQ(session.err(1), "");
  EXPECT_EQ(session.out(1), "");
  // It connected, and sent nothing. Its connect returned before the fake
  // accepted, which may come only after the run has ended.
  EXPECT_TRUE(session.fake.waitForConnections(8, kRunBound));
  EXPECT_EQ(session.fake.connections(), 8);
  EXPECT_THAT(session.requestsFrom(7), ::testing::IsEmpty());

  // Once the launch is over, the mark is free again.
  ASSERT_TRUE(session.newWindow());
  EXPECT_EQ(session.finish(0), 0);
  session.start({"--", session.program()});
  EXPECT_EQ(session.finish(2), 0);
  EXPECT_THAT(session.requestsFrom(8), ::testing::SizeIs(2));  // the tree, then the show
}

// Two drop-downs launched at once: the second listens for its window only
// once the first has taken its own.
TEST(ToggleTurns, LaunchesTakeTurnsSoThatEachTakesItsOwnWindow) {
  ToolSession session;
  session.start({"-m", "a", "--", session.program()});
  ASSERT_TRUE(session.launched());
  session.start({"-m", "b", "--", session.script("b", "exec sleep 30")});
  ASSERT_TRUE(eventually([&] { return !session.requestsFrom(7).empty(); }));  // b's tree request
  std::this_thread::sleep_for(200ms);  // time for b to go wrong, if it would
  EXPECT_EQ(session.windowSubscriptions(), 1u) << "b listens while a waits for its window";

  ASSERT_TRUE(session.newWindow(111));
  EXPECT_EQ(session.finish(0), 0);
  ASSERT_TRUE(eventually([&] { return session.windowSubscriptions() == 2; }));
  ASSERT_TRUE(session.newWindow(222, 1));
  EXPECT_EQ(session.finish(1), 0);
  EXPECT_THAT(session.commands(), ::testing::Contains(R"([con_id=111], mark "i3swoopa")"));
  EXPECT_THAT(session.commands(), ::testing::Contains(R"([con_id=222], mark "i3swoopb")"));
}

// A launch with -c that waits for its name holds no other launch, and
// neither takes the other's window: the one without -c passes over the
// window of the name the other waits for.
TEST(ToggleTurns, ALaunchWithAClassHoldsNoOtherLaunchAndNeitherTakesTheOthersWindow) {
  ToolSession session;
  session.start({"-c", "dropdown", "-m", "cw", "--", session.script("cw", "exec sleep 30")});
  ASSERT_TRUE(eventually([&] { return session.windowSubscriptions() == 1; }));
  session.start({"-m", "second", "--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_TRUE(eventually([&] { return session.windowSubscriptions() == 2; })) << "the second launch waits";
  const std::string dropdown = windowEvent({.id = 111, .instance = "dropdown"});
  const std::string second = windowEvent({.id = 222, .instance = "second"});
  session.sendWindowEvent(dropdown, 1);
  ASSERT_TRUE(eventually([&] { return logTexts(session.err(1)).size() == 1; }));
  ASSERT_TRUE(session.passesOver(second));
  ASSERT_TRUE(session.newWindow(111, 0, dropdown));
  ASSERT_TRUE(session.newWindow(222, 1, second));
  EXPECT_EQ(session.finish(0), 0);
  EXPECT_EQ(session.finish(1), 0);
  std::vector<std::string> marks;
  for (const std::string& command : session.commands()) {
    if (command.find("mark") != std::string::npos && command.starts_with("[con_id=")) marks.push_back(command);
  }
  EXPECT_THAT(marks, ::testing::UnorderedElementsAre(R"([con_id=111], mark "i3swoopcw")",
                                                     R"([con_id=222], mark "i3swoopsecond")"));
  EXPECT_THAT(logTexts(session.err(1)), ::testing::ElementsAre(R"(change = new, class "XTerm", instance "dropdown")"));
  EXPECT_THAT(logTexts(session.err(0)), ::testing::ElementsAre(R"(change = new, class "XTerm", instance "second")"));
}

// A run takes its window when it marks it; placing it is no concern of the
// next launch.
TEST(ToggleTurns, ALaunchEndsItsTurnOnceItHasMarkedItsWindow) {
  ToolSession session({.workspacesAnswered = false});
  session.start({"-m", "a", "--", session.program()});
  ASSERT_TRUE(session.launched());
  ASSERT_TRUE(session.newWindow(111));
  session.start({"-m", "b", "--", session.script("b", "exec sleep 30")});
  EXPECT_TRUE(eventually([&] { return session.windowSubscriptions() == 2; }));
}

// A key binding's run has I3SOCK from i3, and SWAYSOCK beside it from sway.
// Every connection of the run, the main one and the six event connections
// alike, is dialled at the first of them that leads somewhere, and the
// window manager is asked only when none does: a stale value costs each
// connection one run of `i3`, or of `sway` when SWAYSOCK is set.
TEST(ToggleI3sock, EveryConnectionOfARunFollowsTheSocketVariables) {
  enum Sock { Unset, Good, Stale };
  struct Case {
    const char* name;
    bool windowExists;
    Sock swaysock;
    Sock i3sock;
    int connections;
    int i3Runs;
    int swayRuns;
  } cases[] = {
      {"show, I3SOCK", true, Unset, Good, 1, 0, 0},
      {"launch, I3SOCK", false, Unset, Good, 7, 0, 0},
      {"show, stale I3SOCK", true, Unset, Stale, 1, 1, 0},
      {"launch, stale I3SOCK", false, Unset, Stale, 7, 7, 0},
      {"show, SWAYSOCK", true, Good, Unset, 1, 0, 0},
      {"launch, SWAYSOCK and I3SOCK", false, Good, Good, 7, 0, 0},
      {"launch, stale SWAYSOCK, I3SOCK", false, Stale, Good, 7, 0, 0},
      {"launch, stale SWAYSOCK and I3SOCK", false, Stale, Stale, 7, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene;
    if (c.windowExists) scene.before = {.windows = {{.id = 10, .marks = {"i3swoop"}}}};
    ToolSession session(scene);
    auto value = [&](Sock sock) -> std::optional<std::string> {
      if (sock == Unset) return std::nullopt;
      return sock == Good ? session.fake.socketPath() : session.dir() + "/gone.sock";
    };
    session.fake.setSwaySock(value(c.swaysock));
    session.fake.setI3Sock(value(c.i3sock));
    // Asked when it should not be, it would fail the run.
    if (c.i3Runs == 0) session.fake.setI3Script(testing_i3::I3Script::ExitsWith3);
    session.start({"--", session.program()});
    if (!c.windowExists) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow());
    }
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.err(), "");
    EXPECT_EQ(session.fake.connections(), c.connections);
    EXPECT_EQ(session.fake.i3Runs(), c.i3Runs);
    EXPECT_EQ(session.fake.swayRuns(), c.swayRuns);
  }
}

}  // namespace
