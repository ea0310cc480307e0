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
#include "testing/commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

// The mark is named in the commands as the window manager reads it, and a
// mark that sway cannot name stops the run there before anything is sent.
TEST(ToggleShow, ShowsOnlyTheWindowThatBearsExactlyTheMark) {
  const std::string odd = R"(a"b\c, d; e(f)*.[g]{2}|^$?+)";
  const struct {
    const char* name;
    WM wm;
    std::vector<std::string> options;
    std::vector<TestWindow> windows;
    std::string show;  // the command sent; empty: the window is not found and the program is launched
    bool stops = false;
  } cases[] = {
      {"default mark, tiled", WM::I3, {}, {{.id = 10, .marks = {"i3swoop"}}}, showCommand()},
      {"default mark, in the scratchpad", WM::I3, {}, {{.id = 10, .marks = {"i3swoop"}, .floating = true}},
       showCommand()},
      {"one mark among several", WM::I3, {}, {{.id = 10, .marks = {"other", "i3swoop"}}}, showCommand()},
      {"with a suffix", WM::I3, {"-m", "conky"},
       {{.id = 10, .marks = {"i3swoop"}}, {.id = 11, .marks = {"i3swoopconky"}}},
       showCommand(R"([con_mark="^i3swoopconky$"])")},
      {"a suffix with quotes, backslashes, commas and regex characters", WM::I3, {"-m", odd},
       {{.id = 10, .marks = {"i3swoop" + odd}, .floating = true}},
       showCommand(R"([con_mark="^i3swoopa\"b\\\\c, d; e\\(f\\)\\*\\.\\[g\\]\\{2\\}\\|\\^\\$\\?\\+$"])")},
      {"regex characters", WM::I3, {"-m", "c++"}, {{.id = 10, .marks = {"i3swoopc++"}}},
       showCommand(R"([con_mark="^i3swoopc\\+\\+$"])")},
      {"regex characters", WM::Sway, {"-m", "c++"}, {{.id = 10, .marks = {"i3swoopc++"}}},
       showCommand(R"([con_mark="^i3swoopc\+\+$"])")},
      {"a backslash", WM::I3, {"-m", R"(a\b)"}, {{.id = 10, .marks = {R"(i3swoopa\b)"}}},
       showCommand(R"([con_mark="^i3swoopa\\\\b$"])")},
      {"a backslash", WM::Sway, {"-m", R"(a\b)"}, {{.id = 10, .marks = {R"(i3swoopa\b)"}}},
       showCommand(R"([con_mark="^i3swoopa\\b$"])")},
      {"a trailing backslash", WM::I3, {"-m", R"(a\)"}, {{.id = 10, .marks = {R"(i3swoopa\)"}}},
       showCommand(R"([con_mark="^i3swoopa\\\\$"])")},
      {"a trailing backslash", WM::Sway, {"-m", R"(a\)"}, {{.id = 10, .marks = {R"(i3swoopa\)"}}}, "", true},
      {"the suffix's window is missing", WM::I3, {"-m", "conky"}, {{.id = 10, .marks = {"i3swoop"}}}, ""},
      {"only a suffixed window without a suffix", WM::I3, {}, {{.id = 10, .marks = {"i3swoopconky"}}}, ""},
      {"a longer mark that starts with it", WM::I3, {}, {{.id = 10, .marks = {"xi3swoop", "i3swoop2"}}}, ""},
      {"case differs", WM::I3, {}, {{.id = 10, .marks = {"I3swoop"}}}, ""},
      {"case of the suffix differs", WM::I3, {"-m", "Conky"}, {{.id = 10, .marks = {"i3swoopconky"}}}, ""},
      {"-c plays no part once the mark is found", WM::I3, {"-c", "dropdown"},
       {{.id = 9, .windowClass = "dropdown", .focused = true}, {.id = 10, .marks = {"i3swoop"}}}, showCommand()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + nameOf(c.wm));
    ToolSession session({.wm = c.wm, .before = c.windows});
    auto args = c.options;
    args.insert(args.end(), {"--", session.program()});
    session.start(args);
    if (c.stops) {
      EXPECT_EQ(session.finish(), 2);
      EXPECT_THAT(session.err(), ::testing::StartsWith("panic: sway cannot name the mark"));
      EXPECT_THAT(session.commands(), ::testing::IsEmpty());
      continue;
    }
    if (c.show.empty()) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow());
      EXPECT_EQ(session.finish(), 0);
      EXPECT_THAT(session.commands(), ::testing::Not(::testing::Contains(::testing::EndsWith("], scratchpad show"))));
      continue;
    }
    EXPECT_EQ(session.finish(), 0);
    auto requests = session.fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, ipc::I3GetTree);
    EXPECT_EQ(requests[1].type, ipc::I3Command);
    EXPECT_EQ(requests[1].payload, c.show);
    EXPECT_EQ(session.fake.connections(), 1);
    EXPECT_FALSE(std::filesystem::exists(session.recordPath()));
    EXPECT_EQ(session.err(), "");
  }
}

TEST(ToggleShow, ARejectedShowIsLoggedWithTheCommandAndTheRunStillSucceeds) {
  for (std::string reply : {R"([{"success":false}])", R"([{"success":false,"error":"no such window"}])"}) {
    SCOPED_TRACE(reply);
    ToolSession session({.before = {{.id = 10, .marks = {"i3swoop"}}}, .showReply = reply});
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
    const DesktopWindow window{.marks = {"i3swoop"}, .workspace = "__i3_scratch", .width = 1280, .height = 200,
                               .wm = wm};
    ToolSession session({.wm = wm, .beforeJson = desktopJson(window, "1"), .showDelay = 300ms});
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
// launch does, and docks it once more by its container. On i3, and on a press
// that hides it, the press ends with its command.
TEST(ToggleShow, OnlySwayWatchesTheWindowAPressShowsAsALaunchDoes) {
  // -p top -H 0.5: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2.
  const DesktopWindow shownOnOne{.marks = {"i3swoop"}, .workspace = "1", .width = 1280, .height = 400};
  DesktopWindow stale = shownOnOne;  // the old width, kept by the program
  stale.workspace = "2";
  stale.x = 1280;
  stale.height = 300;
  DesktopWindow hiddenDocked = stale;
  hiddenDocked.workspace = "__i3_scratch";
  hiddenDocked.width = 800;
  const std::string redock = dockCommand(1280, 0, 800, 300);
  const struct {
    const char* name;
    DesktopWindow before;  // as the press finds it, focus on workspace 2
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
      DesktopWindow before = c.before, after = stale;
      before.wm = after.wm = wm;
      ToolSession session({.wm = wm, .beforeJson = desktopJson(before, "2"), .strayJson = desktopJson(after, "2")});
      session.start({"-p", "top", "-H", "0.5", "--", session.program()});
      EXPECT_EQ(session.finish(), 0);
      std::vector<std::string> expected = {c.show};
      if (wm == WM::Sway && c.watched) expected.push_back("[con_id=41] " + redock);
      EXPECT_EQ(session.commands(), expected);
    }
  }
}

}  // namespace
