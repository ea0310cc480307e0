// A press that finds its window: the built tool against a fake i3 or sway,
// which the show alone answers, and what may follow it (a watcher with -a,
// and on sway the watch of the window it shows).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ipc/socket.h"
#include "testing/expected_commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

// A press that finds its window sends one command after its tree and does
// nothing else: no further connection, no program. One whose mark the window
// manager cannot name stops before it sends anything.
TEST(ToggleShow, APressThatFindsItsWindowSendsOneCommandAndNothingElse) {
  const struct {
    WM wm;
    std::string suffix;
    std::string show;  // empty: the run stops
  } cases[] = {
      {WM::I3, "c++", R"([con_mark="^i3swoopc\\+\\+$"], scratchpad show)"},
      {WM::Sway, "c++", R"([con_mark="^i3swoopc\+\+$"], scratchpad show)"},
      {WM::Sway, R"(a\)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.suffix + " on " + nameOf(c.wm));
    ToolSession session({.wm = c.wm, .before = {.windows = {{.id = 10, .marks = {"i3swoop" + c.suffix}}}}});
    session.start({"-m", c.suffix, "--", session.program()});
    if (c.show.empty()) {
      EXPECT_EQ(session.finish(), 2);
      EXPECT_THAT(session.err(), ::testing::StartsWith("panic: sway cannot name the mark"));
      EXPECT_THAT(session.commands(), ::testing::IsEmpty());
    } else {
      EXPECT_EQ(session.finish(), 0);
      ASSERT_EQ(session.fake.requests().size(), 2u);
      EXPECT_EQ(session.fake.requests()[0].type, ipc::I3GetTree);
      EXPECT_EQ(session.fake.requests()[1].type, ipc::I3Command);
      EXPECT_EQ(session.fake.requests()[1].payload, c.show);
      EXPECT_EQ(session.err(), "");
    }
    EXPECT_EQ(session.fake.connections(), 1);
    EXPECT_FALSE(std::filesystem::exists(session.recordPath()));
  }
}

// With -o the press asks for the outputs before its command, and says once
// on standard error when the output it names shows nothing.
TEST(ToggleShow, WithAnOutputThatIsNotThereThePressSaysSo) {
  Scene scene{.before = {.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch",
                                      .frame = {1280, 0, 800, 300}}},
                         .unplugged = true}};
  ToolSession session(scene);
  session.start({"-n", "-o", "HDMI-2", "-p", "top", "-H", "0.5", "--", session.program()});
  EXPECT_EQ(session.finish(), 0);
  std::vector<int32_t> types;
  for (const auto& r : session.fake.requests()) types.push_back(r.type);
  // The window docked again, the tree once more, for where it now stands.
  EXPECT_EQ(types, (std::vector<int32_t>{ipc::I3GetTree, ipc::I3GetOutputs, ipc::I3Command, ipc::I3GetTree}));
  EXPECT_THAT(session.commands(), ::testing::ElementsAre(showCommand() + ", " + dockCommand(0, 0, 1280, 400)));
  EXPECT_THAT(logTexts(session.err()),
              ::testing::ElementsAre("no active output \"HDMI-2\" (there are fake-0, fake-1); showing on fake-0"));
}

TEST(ToggleShow, ARejectedShowIsLoggedWithTheCommandAndTheRunStillSucceeds) {
  for (std::string reply : {R"([{"success":false}])", R"([{"success":false,"error":"no such window"}])"}) {
    SCOPED_TRACE(reply);
    ToolSession session({.before = {.windows = {{.id = 10, .marks = {"i3swoop"}}}}, .showReply = reply});
    session.start({"--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre("ERROR " + showCommand()));
    EXPECT_EQ(session.fake.connections(), 1);
  }
}

// With -a a press leaves the window it shows to a watcher. On sway the
// watcher starts once sway has answered the show: sway takes its clients'
// requests in no set order, and a watcher's first look taken before the
// show would find the window hidden and end at once. i3 takes them in
// order, and the watcher starts while i3 toggles the window.
TEST(ToggleShow, WithATheWatcherStartsAndOnSwayOnlyOnceTheShowIsAnswered) {
  for (WM wm : {WM::I3, WM::Sway}) {
    SCOPED_TRACE(nameOf(wm));
    const Desktop hidden{.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"}}};
    ToolSession session({.wm = wm, .before = hidden, .showDelay = 300ms});
    session.start({"-a", "--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    if (wm == WM::Sway) {
      EXPECT_EQ(session.connectionsAtShowReply, 1) << "a watcher connected before sway answered the show";
    }
    EXPECT_TRUE(eventually([&] { return session.fake.connections() >= 2; })) << "no watcher after the show";
    EXPECT_EQ(session.err(), "");
  }
}

// A program may answer sway's sizes with an old one, late: after a press
// that docks the window again, and after a show of a window hidden just
// after its placement. On sway a press that shows the window watches it as a
// launch does, and docks it once more by its container. On i3, which gives
// the window its size at once, a press that docks it looks once more and
// finds it docked; that and a press that hides it end with their command.
TEST(ToggleShow, OnlySwayWatchesTheWindowAPressShowsAsALaunchDoes) {
  // -p top -H 0.5: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2.
  const Win shownOnOne{.id = 40, .marks = {"i3swoop"}, .frame = {0, 0, 1280, 400}};
  Win stale = shownOnOne;  // the old width, kept by the program
  stale.workspace = "2";
  stale.frame = {1280, 0, 1280, 300};
  Win hiddenDocked = stale;
  hiddenDocked.workspace = "__i3_scratch";
  hiddenDocked.frame.Width = 800;
  const std::string redock = dockCommand(1280, 0, 800, 300);
  const struct {
    const char* name;
    Win before;            // as the press finds it, focus on workspace 2
    std::string show;      // the press's command
    bool watched;          // on sway
  } cases[] = {
      {"docked again", shownOnOne, showCommand() + ", " + redock, true},
      {"shown docked", hiddenDocked, showCommand(), true},
      {"hidden", stale, showCommand(), false},
  };
  for (const auto& c : cases) {
    for (WM wm : {WM::Sway, WM::I3}) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      Win docked = hiddenDocked;
      docked.workspace = "2";
      Scene scene{.wm = wm, .before = {.windows = {c.before}, .focus = "2"}};
      if (wm == WM::Sway) scene.stray = Desktop{.windows = {stale}, .focus = "2"};
      if (wm == WM::I3) scene.after = {.windows = {docked}, .focus = "2"};
      ToolSession session(scene);
      session.start({"-p", "top", "-H", "0.5", "--", session.program()});
      EXPECT_EQ(session.finish(), 0);
      std::vector<std::string> expected = {c.show};
      if (wm == WM::Sway && c.watched) expected.push_back("[con_id=40] " + redock);
      EXPECT_EQ(session.commands(), expected);
    }
  }
}

// -d: the run sends the show as its steps, one message each, the first
// parked beyond the edge and the last at the dock; and the hide likewise,
// the last in the scratchpad. The steps' content is toggle_test.cc's and
// slide_test.cc's; their times, the end-to-end tests'.
TEST(ToggleShow, WithASlideThePressSendsItsSteps) {
  const std::string criterion = kDefaultCriterion;
  auto moveTo = [&](int y) { return criterion + " move absolute position 0px " + std::to_string(y) + "px"; };
  const struct {
    const char* name;
    Win window;
    std::vector<std::string> sent;
  } cases[] = {
      {"in", {.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"},
       {showCommand() + "; " + moveTo(-199), moveTo(-59), moveTo(-7), moveTo(0)}},
      {"out", {.id = 40, .marks = {"i3swoop"}, .focused = true},
       {moveTo(-3), moveTo(-25), moveTo(-84), moveTo(-199) + "; " + criterion + ", move scratchpad"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session({.before = {.windows = {c.window}}});
    session.start({"-d", "50", "--", session.program()});
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.commands(), c.sent);
    EXPECT_EQ(session.err(), "");
  }
}

TEST(ToggleShow, ASlideSendsNoStepThatStandsWhereTheLastOneDid) {
  ToolSession session({.before = {.windows = {{.id = 40, .marks = {"i3swoop"}, .workspace = "__i3_scratch"}}}});
  session.start({"-d", "1000", "--", session.program()});
  EXPECT_EQ(session.finish(), 0);
  const std::vector<std::string> sent = session.commands();
  ASSERT_GE(sent.size(), 3u);
  for (size_t i = 1; i < sent.size(); ++i) EXPECT_NE(sent[i], sent[i - 1]) << "step " << i;
  EXPECT_EQ(sent.back(), std::string(kDefaultCriterion) + " move absolute position 0px 0px");
  EXPECT_EQ(session.err(), "");
}

}  // namespace
