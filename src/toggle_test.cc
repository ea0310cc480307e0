// What a press decides, by the desktop it finds: the state of its drop-down
// and of the others, the options, and the window manager as a column. In
// memory: each row asks the decision of the built tool's own code, and
// answers its requests from the desktop. (Where a show docks the window:
// show_dock_test.cc.)

#include "toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/decided.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;
using V = std::vector<std::string>;

const WM kWms[] = {WM::I3, WM::Sway};

// The drop-down "i3swoop" (40) in each state, beside a tiled xterm (60) and
// two other drop-downs: "i3swoopb" (50) shown at the bottom of workspace 1
// and "i3swoopc" (70) hidden.
enum class State { Absent, Hidden, ShownFocused, ShownUnfocused, OnOtherMonitor, OnHiddenWorkspace };

Desktop desktopIn(State state, WM wm) {
  const bool focused = state == State::ShownFocused;
  Desktop d{.windows = {{.id = 60, .frame = {0, 0, 1280, 800}, .tiled = true, .focused = !focused, .windowClass = "XTerm"},
                        {.id = 50, .marks = {"i3swoopb"}, .frame = {0, 600, 1280, 200}},
                        {.id = 70, .marks = {"i3swoopc"}, .workspace = "__i3_scratch"}},
            .wm = wm};
  Win drop{.id = 40, .marks = {"i3swoop"}, .focused = focused};
  switch (state) {
    case State::Absent: return d;
    case State::Hidden: drop.workspace = "__i3_scratch"; break;
    case State::OnOtherMonitor: drop.workspace = "2", drop.frame = {1280, 0, 800, 150}; break;
    case State::OnHiddenWorkspace: drop.workspace = "3"; break;
    default: break;
  }
  d.windows.push_back(drop);
  return d;
}

const std::string kShow = R"([con_mark="^i3swoop$"], scratchpad show)";
const std::string kFocus = R"([con_mark="^i3swoop$"], focus)";
const std::string kHide = R"([con_mark="^i3swoop$"], move scratchpad)";
const std::string kDockHere = ", resize set 1280 px 200 px, move absolute position 0px 0px";
const std::string kHideB = "[con_id=50] move scratchpad";
const std::string kDockThere = ", resize set 800 px 150 px, move absolute position 1280px 0px";

// Each intent (-s, -x, -X, a toggle; with -e and -o) in each state of the
// drop-down, on i3 and on sway alike.
TEST(Press, EachIntentSendsWhatGetsEachStateThere) {
  const struct {
    V options;
    State state;
    V trace;
  } cases[] = {
      // A toggle: the show hides a window shown on the focused workspace,
      // whatever has the focus.
      {{}, State::Absent, {"launch"}},
      {{}, State::Hidden, {kShow}},
      {{}, State::ShownFocused, {kShow}},
      {{}, State::ShownUnfocused, {kShow}},
      {{}, State::OnOtherMonitor, {kShow + kDockHere}},
      {{}, State::OnHiddenWorkspace, {kShow}},
      // -s: never a hide; a window in sight is focused where it stands.
      {{"-s"}, State::Absent, {"launch"}},
      {{"-s"}, State::Hidden, {kShow}},
      {{"-s"}, State::ShownFocused, {}},
      {{"-s"}, State::ShownUnfocused, {kFocus}},
      {{"-s"}, State::OnOtherMonitor, {"workspaces", kFocus}},
      {{"-s"}, State::OnHiddenWorkspace, {"workspaces", kShow}},
      // -x: never a show, nor a launch.
      {{"-x"}, State::Absent, {}},
      {{"-x"}, State::Hidden, {}},
      {{"-x"}, State::ShownFocused, {kHide}},
      {{"-x"}, State::ShownUnfocused, {kHide}},
      {{"-x"}, State::OnOtherMonitor, {kHide}},
      {{"-x"}, State::OnHiddenWorkspace, {kHide}},
      // -X: every shown drop-down by its container, read again in their
      // turns; the mark of -m plays no part.
      {{"-X"}, State::Absent, {"tree", kHideB}},
      {{"-X"}, State::Hidden, {"tree", kHideB}},
      {{"-X", "-m", "c"}, State::ShownFocused, {"tree", kHideB + "; [con_id=40] move scratchpad"}},
      {{"-X"}, State::ShownUnfocused, {"tree", kHideB + "; [con_id=40] move scratchpad"}},
      {{"-X"}, State::OnOtherMonitor, {"tree", kHideB + "; [con_id=40] move scratchpad"}},
      {{"-X"}, State::OnHiddenWorkspace, {"tree", kHideB + "; [con_id=40] move scratchpad"}},
      // -e: a press that shows on workspace 1 hides i3swoopb there, in the
      // same command; a hide is as before.
      {{"-e"}, State::Hidden, {"tree", kShow + "; " + kHideB}},
      {{"-e"}, State::ShownFocused, {kShow}},
      {{"-e"}, State::OnOtherMonitor, {"tree", kShow + kDockHere + "; " + kHideB}},
      {{"-e"}, State::OnHiddenWorkspace, {"tree", kShow + "; " + kHideB}},
      {{"-s", "-e"}, State::ShownFocused, {}},
      {{"-s", "-e"}, State::ShownUnfocused, {"tree", kFocus + "; " + kHideB}},
      {{"-s", "-e"}, State::OnOtherMonitor, {"workspaces", kFocus}},  // i3swoopb is on workspace 1
      {{"-x", "-e"}, State::ShownUnfocused, {kHide}},
      // -s with -o: it ends on the workspace of that output (fake-1's "2"),
      // focused where it stands there, or carried over by its dock.
      {{"-s", "-o", "fake-1"}, State::OnOtherMonitor, {"workspaces", "outputs", kFocus}},
      {{"-s", "-o", "fake-1"}, State::ShownUnfocused, {"outputs", kFocus + kDockThere}},
      {{"-s", "-o", "fake-1"}, State::Hidden, {"outputs", kShow + kDockThere}},
  };
  for (const auto& c : cases) {
    for (WM wm : kWms) {
      SCOPED_TRACE(::testing::PrintToString(c.options) + " in state " + std::to_string(static_cast<int>(c.state)) +
                   " on " + nameOf(wm));
      EXPECT_EQ(trace(pressed(desktopIn(c.state, wm), c.options)), c.trace);
    }
  }
}

// The mark is named in the commands as the window manager reads it, and
// compared exactly; a mark that sway cannot name stops the run before
// anything is sent.
TEST(Press, OnlyTheWindowThatBearsExactlyTheMarkIsShown) {
  const std::string odd = R"(a"b\c, d; e(f)*.[g]{2}|^$?+)";
  auto marked = [](int64_t id, V marks, bool tiled = true) {
    return Win{.id = id, .marks = std::move(marks), .workspace = tiled ? "1" : "__i3_scratch", .tiled = tiled};
  };
  const struct {
    const char* name;
    WM wm;
    V options;
    std::vector<Win> windows;
    V trace;
  } cases[] = {
      {"default mark, tiled", WM::I3, {}, {marked(10, {"i3swoop"})}, {kShow}},
      {"default mark, in the scratchpad", WM::I3, {}, {marked(10, {"i3swoop"}, false)}, {kShow}},
      {"one mark among several", WM::I3, {}, {marked(10, {"other", "i3swoop"})}, {kShow}},
      {"with a suffix", WM::I3, {"-m", "conky"}, {marked(10, {"i3swoop"}), marked(11, {"i3swoopconky"})},
       {R"([con_mark="^i3swoopconky$"], scratchpad show)"}},
      {"a suffix with quotes, backslashes, commas and regex characters", WM::I3, {"-m", odd},
       {marked(10, {"i3swoop" + odd}, false)},
       {R"([con_mark="^i3swoopa\"b\\\\c, d; e\\(f\\)\\*\\.\\[g\\]\\{2\\}\\|\\^\\$\\?\\+$"], scratchpad show)"}},
      {"regex characters", WM::I3, {"-m", "c++"}, {marked(10, {"i3swoopc++"})},
       {R"([con_mark="^i3swoopc\\+\\+$"], scratchpad show)"}},
      {"regex characters", WM::Sway, {"-m", "c++"}, {marked(10, {"i3swoopc++"})},
       {R"([con_mark="^i3swoopc\+\+$"], scratchpad show)"}},
      {"a backslash", WM::I3, {"-m", R"(a\b)"}, {marked(10, {R"(i3swoopa\b)"})},
       {R"([con_mark="^i3swoopa\\\\b$"], scratchpad show)"}},
      {"a backslash", WM::Sway, {"-m", R"(a\b)"}, {marked(10, {R"(i3swoopa\b)"})},
       {R"([con_mark="^i3swoopa\\b$"], scratchpad show)"}},
      {"a trailing backslash", WM::I3, {"-m", R"(a\)"}, {marked(10, {R"(i3swoopa\)"})},
       {R"([con_mark="^i3swoopa\\\\$"], scratchpad show)"}},
      {"a trailing backslash", WM::Sway, {"-m", R"(a\)"}, {marked(10, {R"(i3swoopa\)"})},
       {R"(stop: sway cannot name the mark "i3swoopa\\": it holds a double quote or a line end, or ends in a backslash)"}},
      {"a double quote, with no window yet", WM::Sway, {"-m", R"(x", kill)"}, {},
       {R"(stop: sway cannot name the mark "i3swoopx\", kill": it holds a double quote or a line end, or ends in a backslash)"}},
      {"the suffix's window is missing", WM::I3, {"-m", "conky"}, {marked(10, {"i3swoop"})}, {"launch"}},
      {"only a suffixed window without a suffix", WM::I3, {}, {marked(10, {"i3swoopconky"})}, {"launch"}},
      {"a longer mark that starts with it", WM::I3, {}, {marked(10, {"xi3swoop", "i3swoop2"})}, {"launch"}},
      {"case differs", WM::I3, {}, {marked(10, {"I3swoop"})}, {"launch"}},
      {"case of the suffix differs", WM::I3, {"-m", "Conky"}, {marked(10, {"i3swoopconky"})}, {"launch"}},
      {"-c plays no part once the mark is found", WM::I3, {"-c", "dropdown"},
       {{.id = 9, .tiled = true, .focused = true, .windowClass = "dropdown"}, marked(10, {"i3swoop"})}, {kShow}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + nameOf(c.wm));
    EXPECT_EQ(trace(pressed({.windows = c.windows, .wm = c.wm}, c.options)), c.trace);
  }
}

// -c with no window marked: a window of that class or instance that is open
// already becomes the drop-down (on sway a Wayland window by its app id),
// and no program is started.
TEST(Press, WithAClassAnOpenWindowOfItIsTaken) {
  auto tiled = [](int64_t id, std::string windowClass, std::string instance = "", bool focused = false) {
    return Win{.id = id, .tiled = true, .focused = focused, .windowClass = std::move(windowClass),
               .instance = std::move(instance)};
  };
  Win hidden{.id = 40, .workspace = "__i3_scratch", .windowClass = "Dd", .instance = "dropdown"};
  Win floating = tiled(10, "dropdown");
  floating.tiled = false;
  Win otherDropDown = tiled(10, "dropdown", "", true);
  otherDropDown.marks = {"i3swoopgvim"};
  Win todo = tiled(10, "dropdown");
  todo.marks = {"todo"};
  Win onlyOthers = tiled(10, "dropdown");
  onlyOthers.marks = {"x", "i3swoop2"};
  const struct {
    const char* name;
    std::vector<WM> on;
    std::vector<Win> windows;
    V trace;
  } cases[] = {
      {"the class", {WM::I3, WM::Sway}, {tiled(10, "dropdown", "x")}, {"take 10"}},
      {"the instance", {WM::I3}, {tiled(10, "XTerm", "dropdown")}, {"take 10"}},
      {"the focused match", {WM::I3, WM::Sway},
       {tiled(10, "dropdown"), tiled(20, "dropdown", "", true), tiled(30, "dropdown")}, {"take 20"}},
      {"the first match, the focus elsewhere", {WM::I3, WM::Sway},
       {tiled(10, "XTerm", "", true), tiled(20, "dropdown"), tiled(30, "dropdown")}, {"take 20"}},
      // The search visits a workspace's tiled windows before its floating ones.
      {"the first match in the order of the search", {WM::I3, WM::Sway}, {floating, tiled(20, "dropdown")},
       {"take 20"}},
      {"one marked by another drop-down is passed by", {WM::I3, WM::Sway}, {otherDropDown, tiled(20, "dropdown")},
       {"take 20"}},
      {"a mark that is not a drop-down's is no obstacle", {WM::I3, WM::Sway}, {todo}, {"take 10"}},
      {"a window in the scratchpad", {WM::I3}, {hidden}, {"take 40"}},
      {"marked by other drop-downs only", {WM::I3, WM::Sway}, {onlyOthers}, {"launch"}},
      {"case differs", {WM::I3}, {tiled(10, "Dropdown", "DROPDOWN")}, {"launch"}},
      {"only a longer name", {WM::I3}, {tiled(10, "dropdown2", "my-dropdown")}, {"launch"}},
      {"no window properties", {WM::I3}, {tiled(10, "", "", true)}, {"launch"}},
  };
  for (const auto& c : cases) {
    for (WM wm : c.on) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      EXPECT_EQ(trace(pressed({.windows = c.windows, .wm = wm}, {"-c", "dropdown"})), c.trace);
    }
  }
}

// The other drop-downs that -X and -e hide are hidden in their turns, as
// the tree reads once those are held: one whose run is under way is left to
// it, and one hidden meanwhile is not hidden again.
TEST(Press, OtherDropDownsAreHiddenInTheirTurnsAsTheTreeThenReads) {
  const Desktop hiddenMeanwhile = [] {
    Desktop d = desktopIn(State::Hidden, WM::I3);
    d.windows[1].workspace = "__i3_scratch";
    return d;
  }();
  const struct {
    const char* name;
    V options;
    Answers answers;
    V trace;
  } cases[] = {
      {"-X, i3swoopb's run under way", {"-X"}, {.busy = {"i3swoopb"}}, {}},
      {"-X, i3swoopb hidden meanwhile", {"-X"}, {.fresh = &hiddenMeanwhile}, {"tree"}},
      {"-e, i3swoopb's run under way", {"-e"}, {.busy = {"i3swoopb"}}, {kShow}},
      {"-e, i3swoopb hidden meanwhile", {"-e"}, {.fresh = &hiddenMeanwhile}, {"tree", kShow}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trace(pressed(desktopIn(State::Hidden, WM::I3), c.options, c.answers)), c.trace);
  }
}

// What follows a press's command: with -a a watcher, whether the press
// shows the window or hides it (the watcher ends at once then); and on sway,
// whose programs may answer a new size with an old one, late, the watch that
// keeps a window it shows docked, as a launch's is.
TEST(Press, WhatFollowsTheCommand) {
  const struct {
    const char* name;
    State state;
    V options;
    V i3, sway;
  } cases[] = {
      {"shown from the scratchpad", State::Hidden, {}, {}, {"keep 40 docked at 0,0 1280x200 on 1"}},
      {"brought over from the other monitor", State::OnOtherMonitor, {}, {}, {"keep 40 docked at 0,0 1280x200 on 1"}},
      {"hidden", State::ShownUnfocused, {}, {}, {}},
      {"shown, with -a", State::Hidden, {"-a"}, {"watcher"}, {"watcher", "keep 40 docked at 0,0 1280x200 on 1"}},
      {"hidden, with -a", State::ShownFocused, {"-a"}, {"watcher"}, {"watcher"}},
      {"-s on the focused window, with -a", State::ShownFocused, {"-s", "-a"}, {"watcher"}, {"watcher"}},
      {"-x, with -a", State::ShownFocused, {"-x", "-a"}, {}, {}},
  };
  for (const auto& c : cases) {
    for (WM wm : kWms) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      const Plan plan = pressed(desktopIn(c.state, wm), c.options).plan;
      V follows;
      if (plan.watcher) follows.push_back("watcher");
      if (plan.keepDocked) {
        const ipc::Rect& r = plan.dock->rect;
        follows.push_back("keep " + std::to_string(*plan.keepDocked) + " docked at " + std::to_string(r.X) + "," +
                          std::to_string(r.Y) + " " + std::to_string(r.Width) + "x" + std::to_string(r.Height) +
                          " on " + plan.dock->workspace);
      }
      EXPECT_EQ(follows, wm == WM::I3 ? c.i3 : c.sway);
    }
  }
}

// A fraction that leaves less than a pixel on the workspace the window
// would dock on stops the run before it starts or moves anything; a hide
// docks nothing, and goes ahead.
TEST(Press, AFractionThatLeavesNoWindowStopsBeforeAnythingIsStartedOrMoved) {
  const std::string stop = "stop: -H 1e-300 leaves the window 0 px high on the 800 px workspace";
  const struct {
    const char* name;
    State state;
    V options;
    V trace;
  } cases[] = {
      {"a launch", State::Absent, {"-H", "1e-300"}, {stop}},
      {"a take", State::Absent, {"-H", "1e-300", "-c", "XTerm"}, {stop}},  // of the tiled xterm
      {"a show", State::Hidden, {"-H", "1e-300"}, {stop}},
      {"a show on the other monitor", State::Hidden, {"-H", "1e-300", "-o", "fake-1"},
       {"outputs", "stop: -H 1e-300 leaves the window 0 px high on the 600 px workspace"}},
      {"-W along the top", State::OnOtherMonitor, {"-W", "1e-300"},
       {"stop: -W 1e-300 leaves the window 0 px wide on the 1280 px workspace"}},
      {"a hide", State::ShownFocused, {"-H", "1e-300"}, {kShow}},
      {"-x", State::ShownUnfocused, {"-x", "-H", "1e-300"}, {kHide}},
  };
  for (const auto& c : cases) {
    for (WM wm : kWms) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      EXPECT_EQ(trace(pressed(desktopIn(c.state, wm), c.options)), c.trace);
    }
  }
}

}  // namespace
