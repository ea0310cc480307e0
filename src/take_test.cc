// -c: the take of an open window of a class or instance, and the launch
// that waits for one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ipc/socket.h"
#include "testing/commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

// -c with no window marked: a window of that class or instance that is open
// already becomes the drop-down, marked and placed as a launched one is,
// and no program is started.
TEST(ToggleTake, TakesAnOpenWindowOfTheClassOrInstance) {
  const DesktopWindow scratchpad = {.workspace = "__i3_scratch", .width = 300, .height = 200, .windowClass = "Dd",
                                    .instance = "dropdown"};
  const struct {
    const char* name;
    std::vector<TestWindow> windows;
    std::string tree;  // instead of the windows, when set
    int64_t taken;     // 0: none is, and the program is launched
  } cases[] = {
      {"the class", {{.id = 10, .windowClass = "dropdown", .instance = "x"}}, "", 10},
      {"the instance", {{.id = 10, .windowClass = "XTerm", .instance = "dropdown"}}, "", 10},
      {"the focused match",
       {{.id = 10, .windowClass = "dropdown"}, {.id = 20, .windowClass = "dropdown", .focused = true},
        {.id = 30, .windowClass = "dropdown"}},
       "", 20},
      {"the first match, the focus elsewhere",
       {{.id = 10, .windowClass = "XTerm", .focused = true}, {.id = 20, .instance = "dropdown"},
        {.id = 30, .windowClass = "dropdown"}},
       "", 20},
      // The search visits a workspace's tiled windows before its floating ones.
      {"the first match in the order of the search",
       {{.id = 10, .floating = true, .windowClass = "dropdown"}, {.id = 20, .windowClass = "dropdown"}}, "", 20},
      {"one marked by another drop-down is passed by",
       {{.id = 10, .marks = {"i3swoopgvim"}, .windowClass = "dropdown", .focused = true},
        {.id = 20, .windowClass = "dropdown"}},
       "", 20},
      {"a mark that is not a drop-down's is no obstacle",
       {{.id = 10, .marks = {"todo"}, .windowClass = "dropdown"}}, "", 10},
      {"a window in the scratchpad", {}, desktopJson(scratchpad, "1"), 40},
      {"marked by other drop-downs only", {{.id = 10, .marks = {"x", "i3swoop2"}, .windowClass = "dropdown"}}, "", 0},
      {"case differs", {{.id = 10, .windowClass = "Dropdown", .instance = "DROPDOWN"}}, "", 0},
      {"only a longer name", {{.id = 10, .windowClass = "dropdown2", .instance = "my-dropdown"}}, "", 0},
      {"no window properties", {{.id = 10, .focused = true}}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session({.before = c.windows, .beforeJson = c.tree});
    session.start({"-c", "dropdown", "--", session.program()});
    if (c.taken == 0) {
      ASSERT_TRUE(session.launched());
      ASSERT_TRUE(session.newWindow(kNewId, 0, windowEvent({.id = kNewId, .windowClass = "XTerm", .instance = "dropdown"})));
      EXPECT_EQ(session.finish(), 0);
      EXPECT_EQ(session.commands().front(), R"([con_id=94131184653536], mark "i3swoop")");
      continue;
    }
    EXPECT_EQ(session.finish(), 0);
    std::vector<std::pair<int32_t, std::string>> expected = {
        {ipc::I3GetTree, ""},
        {ipc::I3Command, "[con_id=" + std::to_string(c.taken) + "], mark \"i3swoop\""},
        {ipc::I3GetWorkspaces, ""},
        {ipc::I3Command, placementAtTheTop()},
        {ipc::I3GetTree, ""},
    };
    std::vector<std::pair<int32_t, std::string>> actual;
    for (const auto& r : session.fake.requests()) actual.emplace_back(r.type, r.payload);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(session.fake.connections(), 1) << "it listened for events";
    EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "it started the program";
    EXPECT_EQ(session.err(), "");
  }
}

// -c with none open: the launch takes only a new window of that class or
// instance; the others are left alone and logged with the names they have.
TEST(ToggleTake, ALaunchTakesOnlyANewWindowOfTheClassOrInstance) {
  const struct {
    const char* name;
    std::string windowClass, instance;
  } cases[] = {{"by its class", "dropdown", "xterm"}, {"by its instance", "XTerm", "dropdown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolSession session;
    session.start({"-c", "dropdown", "--", session.program()});
    ASSERT_TRUE(session.launched());
    // Before its own: another program's window, one whose names only look
    // alike, one with no names at all and a Wayland window; after it, one
    // more of the class.
    ASSERT_TRUE(session.passesOver(windowEvent({.id = 111, .windowClass = "XTerm", .instance = "xterm"})));
    ASSERT_TRUE(session.passesOver(windowEvent({.id = 112, .windowClass = "Dropdown\"", .instance = "dropdownx"})));
    ASSERT_TRUE(session.passesOver(
        R"({"change":"new","container":{"id":113,"window":5,"window_properties":{"transient_for":null}}})"))
        << session.err();
    ASSERT_TRUE(session.passesOver(R"({"change":"new","container":{"id":114,"window":null,"app_id":"foot"}})"));
    ASSERT_TRUE(session.newWindow(222, 0, windowEvent({.id = 222, .windowClass = c.windowClass, .instance = c.instance})));
    session.sendWindowEvent(windowEvent({.id = 333, .windowClass = "dropdown", .instance = "dropdown"}));
    EXPECT_EQ(session.finish(), 0);
    EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=222], mark "i3swoop")",
                                                           placementAtTheTop()));
    EXPECT_THAT(logTexts(session.err()),
                ::testing::ElementsAre(R"(change = new, class "XTerm", instance "xterm")",
                                       R"(change = new, class "Dropdown\"", instance "dropdownx")", "change = new",
                                       R"(change = new, app_id "foot")"));
  }
}

// A launch that never sees its class says what it waited for: a window did
// appear, of another name.
TEST(ToggleTake, ALaunchThatNeverSeesItsClassNamesItAtTheBound) {
  const struct {
    WM wm;
    std::string event;  // of the window that is not its
    const char* logged;
    const char* names;
  } cases[] = {
      {WM::I3, windowEvent({.instance = "other"}), R"(change = new, class "XTerm", instance "other")",
       "class or instance"},
      {WM::Sway, R"({"change":"new","container":{"id":114,"window":null,"shell":"xdg_shell","app_id":"other"}})",
       R"(change = new, app_id "other")", "class, instance or app_id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameOf(c.wm));
    ToolSession session({.wm = c.wm});
    session.start({"-c", "nomatch", "--", session.program()}, {.env = {"I3SWOOP_WINDOW_SECONDS=1"}});
    ASSERT_TRUE(session.launched());
    ASSERT_TRUE(session.passesOver(c.event));
    EXPECT_EQ(session.finish(), 2);
    EXPECT_THAT(logTexts(session.err()).front(), c.logged);
    EXPECT_THAT(session.err(), ::testing::HasSubstr("\npanic: no window of " + std::string(c.names) +
                                                    " \"nomatch\" appeared within 1 s of starting \"" +
                                                    session.program() + "\"\n\n"));
    EXPECT_THAT(session.commands(), ::testing::IsEmpty());
  }
}

// A client that hands its window to a running server ends well at once; the
// server's window is taken when it is of the class.
TEST(ToggleTake, AProgramThatEndsWellLeavesTheWaitForTheServersWindow) {
  ToolSession session;
  std::string done = session.dir() + "/done";
  session.start({"-c", "dropdown", "--", session.script("client", "touch " + done + "\nexit 0")});
  ASSERT_TRUE(eventually([&] { return std::filesystem::exists(done); }));
  std::this_thread::sleep_for(100ms);  // the end of the program has been seen by now
  ASSERT_TRUE(session.passesOver(windowEvent({.id = 111, .windowClass = "XTerm", .instance = "xterm"})));
  ASSERT_TRUE(session.newWindow(222, 0, windowEvent({.id = 222, .windowClass = "Server", .instance = "dropdown"})));
  EXPECT_EQ(session.finish(), 0);
  EXPECT_THAT(session.commands(), ::testing::ElementsAre(R"([con_id=222], mark "i3swoop")",
                                                         placementAtTheTop()));
  EXPECT_THAT(logTexts(session.err()), ::testing::ElementsAre(R"(change = new, class "XTerm", instance "xterm")"));
}

// A mark that sway cannot name stops the take of an open window on sway
// before anything is marked; i3 names any mark.
TEST(ToggleTake, AMarkThatSwayCannotNameStopsTheTakeOnSway) {
  for (WM wm : {WM::Sway, WM::I3}) {
    SCOPED_TRACE(nameOf(wm));
    ToolSession session({.wm = wm, .before = {{.id = 10, .windowClass = "dropdown", .focused = true}}});
    session.start({"-c", "dropdown", "-m", "x\"", "--", session.program()});
    if (wm == WM::Sway) {
      EXPECT_EQ(session.finish(), 2);
      EXPECT_THAT(session.err(), ::testing::StartsWith("panic: sway cannot name the mark \"i3swoopx\\\"\""));
      EXPECT_THAT(session.commands(), ::testing::IsEmpty());
    } else {
      EXPECT_EQ(session.finish(), 0);
      ASSERT_FALSE(session.commands().empty());
      EXPECT_EQ(session.commands()[0], R"([con_id=10], mark "i3swoopx\"")");
    }
    EXPECT_FALSE(std::filesystem::exists(session.recordPath())) << "it started the program";
  }
}

}  // namespace
