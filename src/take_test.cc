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

#include "commands.h"
#include "ipc/socket.h"
#include "placement.h"
#include "take.h"
#include "testing/decided.h"
#include "testing/expected_commands.h"
#include "testing/log_lines.h"
#include "testing/tool_session.h"
#include "testing/within.h"

namespace {

using namespace std::chrono_literals;
using namespace testing_i3;

// The mark goes into the commands quoted as the window manager reads a
// quoted value, so that no suffix can end the command; the placement's
// criterion is the mark's exact regular expression.
TEST(Take, TheMarkAndThePlacementNameTheMarkAsEachReadsIt) {
  const struct {
    const char* name;
    WM wm;
    std::string suffix;
    std::string mark;       // the mark command
    std::string criterion;  // of the placement
  } cases[] = {
      {"no suffix", WM::I3, "", R"([con_id=7], mark "i3swoop")", kDefaultCriterion},
      {"no suffix", WM::Sway, "", R"([con_id=7], mark "i3swoop")", kDefaultCriterion},
      {"a comma and a command", WM::I3, "x, kill", R"([con_id=7], mark "i3swoopx, kill")",
       R"([con_mark="^i3swoopx, kill$"])"},
      {"a semicolon and a line end", WM::I3, "a;b\nc", "[con_id=7], mark \"i3swoopa;b\nc\"",
       "[con_mark=\"^i3swoopa;b\nc$\"]"},
      {"quotes and backslashes", WM::I3, R"(q"\z)", R"([con_id=7], mark "i3swoopq\"\\z")",
       R"([con_mark="^i3swoopq\"\\\\z$"])"},
      {"a double quote", WM::I3, R"(a"b)", R"([con_id=7], mark "i3swoopa\"b")", R"([con_mark="^i3swoopa\"b$"])"},
      {"regex characters", WM::I3, "(g)*", R"([con_id=7], mark "i3swoop(g)*")", R"([con_mark="^i3swoop\\(g\\)\\*$"])"},
      {"regex characters", WM::Sway, "c++", R"([con_id=7], mark "i3swoopc++")", R"([con_mark="^i3swoopc\+\+$"])"},
      {"a backslash and a comma", WM::Sway, R"(a\b, kill)", R"([con_id=7], mark "i3swoopa\b, kill")",
       R"([con_mark="^i3swoopa\\b, kill$"])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + nameOf(c.wm));
    const Settings settings = settingsFor({"-m", c.suffix});
    const Desktop desktop{.wm = c.wm};
    const Decided placed = decided(desktop, [&](Known& known, const WindowManager& wm) {
      return placementDecision(known, settings, wm);
    });
    const WindowManager& wm = c.wm == WM::I3 ? kI3 : kSway;
    EXPECT_EQ(commandText(markPlan(7, settings).messages.at(0), wm), c.mark);
    EXPECT_EQ(placed.sent, std::vector<std::string>{placementAtTheTop(c.criterion, c.wm)});
  }
}

// -c with no window marked: a window of that class that is open already
// (which one: the table of toggle_test.cc) becomes the drop-down, marked and
// placed as a launched one is; nothing listens for events, and no program
// is started.
TEST(ToggleTake, TakesAnOpenWindowOfTheClassWithoutStartingAnything) {
  ToolSession session({.before = {.windows = {{.id = 20, .tiled = true, .focused = true, .windowClass = "dropdown"}}}});
  session.start({"-c", "dropdown", "--", session.program()});
  EXPECT_EQ(session.finish(), 0);
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {ipc::I3GetTree, ""},
      {ipc::I3Command, R"([con_id=20], mark "i3swoop")"},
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
    ToolSession session(
        {.wm = wm, .before = {.windows = {{.id = 10, .tiled = true, .focused = true, .windowClass = "dropdown"}}}});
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
