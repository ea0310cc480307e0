// A launch: the built tool against a fake i3 or sway, from the program's
// start to its window marked, placed and kept docked for a while; the
// requests in order, the mark as the commands quote it, and the answers
// that stop the run or do not.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/socket.h"
#include "testing/expected_commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace testing_i3;

struct LaunchCase {
  const char* name;
  int64_t placedHeight;  // of the window in the tree after the placement
  bool shrinks;
};

TEST(ToggleLaunch, RunsTheWholeSequenceOfRequests) {
  const LaunchCase cases[] = {{"as tall as asked", 200, false}, {"taller than asked", 213, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session({.after = {.windows = {{.id = kNewId, .marks = {"i3swoop"}, .frame = {0, 0, 1280, c.placedHeight}}}}});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    // Changes other than "new" are logged; an event whose details are not a
    // window's is passed over in silence.
    session.sendWindowEvent(windowEvent({.change = "focus", .id = 77}));
    ASSERT_TRUE(eventually([&] { return logTexts(session.err()).size() == 1; }));
    session.sendWindowEvent(windowEvent({.change = "title", .id = 77}));
    ASSERT_TRUE(eventually([&] { return logTexts(session.err()).size() == 2; }));
    session.fake.send(session.windowConnection(),
                      ipc::encodeFrame(0x80000000, R"({"change":"focus","current":null,"old":null})"));  // a workspace event
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);

    std::vector<std::tuple<int, int32_t, std::string>> expected = {{0, ipc::I3GetTree, ""}};
    const char* names[] = {"workspace", "output", "mode", "window", "barconfig_update", "binding"};
    for (int k = 0; k < 6; ++k) expected.emplace_back(k + 1, ipc::I3Subscribe, std::string("[\"") + names[k] + "\"]");
    expected.emplace_back(0, ipc::I3Command, "[con_id=94131184653536], mark \"i3swoop\"");
    expected.emplace_back(0, ipc::I3GetWorkspaces, "");
    expected.emplace_back(0, ipc::I3Command, placementAtTheTop());
    expected.emplace_back(0, ipc::I3GetTree, "");
    if (c.shrinks) expected.emplace_back(0, ipc::I3Command, kDefaultCriterion + " resize shrink height");
    std::vector<std::tuple<int, int32_t, std::string>> actual;
    for (const auto& r : session.fake.requests()) actual.emplace_back(r.connection, r.type, r.payload);
    // Then the window, docked, is only looked at again for a while.
    ASSERT_GT(actual.size(), expected.size());
    for (size_t i = expected.size(); i < actual.size(); ++i) expected.emplace_back(0, ipc::I3GetTree, "");
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(session.fake.connections(), 7);
    EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre("change = focus", "change = title"));
    EXPECT_EQ(session.out(), "");
  }
}

// sway has no output events and refuses that subscription: asked who it is
// (only then), it says sway, and the launch goes on without them. The same
// refusal from i3, or a refusal of any other type, ends the run as ever.
TEST(ToggleLaunch, OnlySwayMayRefuseTheOutputSubscription) {
  for (WM wm : {WM::Sway, WM::I3}) {
    SCOPED_TRACE(nameOf(wm));
    ToolSession session({.wm = wm, .outputRefused = true});
    session.start({"--", session.program()});
    if (wm == WM::Sway) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow(kNewId, 0, windowEvent({.wm = wm})));
      EXPECT_EQ(session.finish(), 0);
      EXPECT_EQ(session.err(), "");
      EXPECT_THAT(session.commands(), ::testing::Contains(placementAtTheTop(kDefaultCriterion, wm)));
    } else {
      EXPECT_EQ(session.finish(), 1);
      EXPECT_THAT(session.err(), ::testing::MatchesRegex(kLogStamp + "Can't subscribe: Could not subscribe.\n"));
      EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "the program was started";
    }
    size_t versions = 0;
    for (const auto& r : session.fake.requests()) versions += r.type == ipc::I3GetVersion;
    EXPECT_EQ(versions, 1u);
  }
}

// A suffix that sway cannot name stops a launch on sway before it listens
// for windows or starts its program. (How each window manager gets a mark
// quoted: take_test.cc.)
TEST(ToggleLaunch, AMarkThatSwayCannotNameStopsTheLaunchBeforeItsProgramStarts) {
  ToolSession session({.wm = WM::Sway});
  session.start({"-m", R"(x", kill)", "--", session.program()});
  EXPECT_EQ(session.finish(), 2);
  EXPECT_THAT(session.err(), ::testing::StartsWith(R"(panic: sway cannot name the mark "i3swoopx\", kill")"));
  EXPECT_EQ(session.windowSubscriptions(), 0u);
  EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "the program was started";
  EXPECT_THAT(session.commands(), ::testing::IsEmpty());
}

struct StrayCase {
  const char* name;
  std::string workspace;  // where the window stands once it has sized itself
  bool docksAgain;
};

// A program may set its own size in the moments after the placement (gvim,
// xfce4-terminal), and i3 grants it without an event. The run docks the
// window again, by its con_id, without showing it: a window the user has hid
// meanwhile stays hidden, and keeps the size it has.
TEST(ToggleLaunch, AWindowThatSizesItselfAfterThePlacementIsDockedAgainWhileShown) {
  const StrayCase cases[] = {{"shown", "1", true}, {"hidden meanwhile", "__i3_scratch", false}};
  constexpr int64_t kWindow = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Win strayed{.id = kWindow, .marks = {"i3swoop"}, .workspace = c.workspace, .frame = {0, 0, 664, 500}};
    ToolSession session({.after = {.windows = {{.id = kWindow, .marks = {"i3swoop"}}}},
                         .stray = Desktop{.windows = {strayed}}});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow(kWindow));
    EXPECT_EQ(session.finish(), 0) << session.err();
    std::vector<std::string> expected = {R"([con_id=40], mark "i3swoop")", placementAtTheTop(),
                                         kDefaultCriterion + " resize shrink height"};
    if (c.docksAgain) expected.push_back("[con_id=40] resize set 1280 px 200 px, move absolute position 0px 0px");
    EXPECT_EQ(session.commands(), expected);
  }
}

TEST(ToggleLaunch, TheMarkVerdictCountsOnlyWhenItCarriesAnError) {
  {
    ToolSession session({.markReply = R"([{"success":false}])"});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.commands().size(), 2u);  // placed all the same
  }
  {
    ToolSession session({.markReply = R"([{"success":false,"error":"Given criteria don't match a window"}])"});
    session.start({"--", session.program()});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.newWindow());
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(session.err(), ::testing::StartsWith("panic: Given criteria don't match a window\n\n"));
    EXPECT_EQ(session.commands().size(), 1u);
  }
}

}  // namespace
