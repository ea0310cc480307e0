// What a press decides, by the desktop it finds: the state of its drop-down
// and of the others, the options, and the window manager as a column. In
// memory: each row asks the decision of the built tool's own code, and
// answers its requests from the desktop.

#include "toggle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/decided.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;
using V = std::vector<std::string>;

// What a press did: the requests it needed beyond its first tree, its
// commands, and what follows them.
V trace(const Decided& d) {
  V out;
  for (const std::string& asked : d.asked) out.push_back(asked);
  for (const std::string& note : d.plan.notes) out.push_back("log: " + note);
  if (d.plan.stop) out.push_back("stop: " + *d.plan.stop);
  for (const std::string& sent : d.sent) out.push_back(sent);
  if (d.plan.adopts) out.push_back("take " + std::to_string(*d.plan.adopts));
  if (d.plan.launches) out.push_back("launch");
  return out;
}

Decided pressed(const Desktop& desktop, const V& options, const Answers& answers = {}) {
  const Settings settings = settingsFor(options);
  return decided(
      desktop, [&](Known& known, const WindowManager& wm) { return decidePress(known, settings, wm); }, answers);
}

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

// Where the window stands docked with -H 0.5 at one edge: on workspace 1
// (1280x800 at 0,0) and on workspace 2 (800x600 at 1280,0), along the whole
// edge and, with -W 0.5, along half of it, centred.
struct Docks {
  const char* position;
  ipc::Rect one, two;
  ipc::Rect oneHalf, twoHalf;
};

const Docks kDocks[] = {
    {"top", {0, 0, 1280, 400}, {1280, 0, 800, 300}, {320, 0, 640, 400}, {1480, 0, 400, 300}},
    {"bottom", {0, 400, 1280, 400}, {1280, 300, 800, 300}, {320, 400, 640, 400}, {1480, 300, 400, 300}},
    {"left", {0, 0, 640, 800}, {1280, 0, 400, 600}, {0, 200, 640, 400}, {1280, 150, 400, 300}},
    {"right", {640, 0, 640, 800}, {1680, 0, 400, 600}, {640, 200, 640, 400}, {1680, 150, 400, 300}},
};

// The drop-down at `frame` on `workspace`, `dw` wider and `dh` taller.
Win dropAt(ipc::Rect frame, const std::string& workspace, int64_t dw = 0, int64_t dh = 0) {
  frame.Width += dw;
  frame.Height += dh;
  return {.id = 40, .marks = {"i3swoop"}, .workspace = workspace, .frame = frame};
}

// The drop-down `shortBy` pixels narrower and lower than `dock` on the edge
// `position`, where it stands flush: its outer side on the edge, centred
// along it.
Win flushShort(ipc::Rect dock, const std::string& position, int64_t shortBy) {
  const bool across = position == "left" || position == "right";
  dock.Width -= shortBy;
  dock.Height -= shortBy;
  if (position == "right") dock.X += shortBy;
  if (position == "bottom") dock.Y += shortBy;
  (across ? dock.Y : dock.X) += shortBy / 2;
  return dropAt(dock, "__i3_scratch");
}

std::string dockedAt(const ipc::Rect& r) {
  return ", resize set " + std::to_string(r.Width) + " px " + std::to_string(r.Height) +
         " px, move absolute position " + std::to_string(r.X) + "px " + std::to_string(r.Y) + "px";
}

// A window shown from the scratchpad comes back where it last stood. When
// the press will show it on a workspace where it does not stand docked (it
// was docked on another monitor), the dock for that workspace comes in the
// same command; a press that hides it changes nothing else. On i3 only the
// corner and the bounds count: terminals round their size to whole cells. On
// sway the frame counts, title bar included, and so does its size: a window
// hidden soon after its placement may keep the size its program first had.
TEST(Press, AShowDocksAgainWhereTheWindowDoesNotStandDocked) {
  const std::vector<WM> both = {WM::I3, WM::Sway}, i3 = {WM::I3}, sway = {WM::Sway};
  const struct {
    const char* name;
    std::vector<WM> on;
    std::function<Win(const Docks&)> window;
    std::string focus;
    ipc::Rect Docks::*sent;  // the dock that the show command carries, if any
    bool halfWidth = false;  // -W 0.5
  } cases[] = {
      {"hidden, docked here", both, [](const Docks& d) { return dropAt(d.two, "__i3_scratch"); }, "2", nullptr},
      {"hidden, docked here, a few pixels short", both, [](const Docks& d) { return flushShort(d.two, d.position, 4); },
       "2", nullptr},
      {"hidden, docked here, a cell short", both, [](const Docks& d) { return flushShort(d.two, d.position, 9); }, "2",
       nullptr},
      // A terminal docked before it stood flush: off its edge or off centre.
      {"hidden here, a few pixels short at the dock's corner", both,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch", -4, -6); }, "2", &Docks::two},
      {"hidden, docked on the other monitor", both, [](const Docks& d) { return dropAt(d.one, "__i3_scratch"); }, "2",
       &Docks::two},
      {"hidden, docked on this monitor, shown on the other", both,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch"); }, "1", &Docks::one},
      {"hidden, one pixel off the corner", i3,
       [](const Docks& d) {
         Win w = dropAt(d.two, "__i3_scratch");
         w.frame.Y += 1;
         return w;
       },
       "2", &Docks::two},
      {"hidden at the corner, wider than the workspace", i3,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch", 801 - d.two.Width); }, "2", &Docks::two},
      {"hidden at the corner, taller than the workspace", i3,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch", 0, 601 - d.two.Height); }, "2", &Docks::two},
      {"hidden at the corner, as large as the workspace", i3,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch", 800 - d.two.Width, 600 - d.two.Height); }, "2",
       nullptr},
      {"hidden at the corner, as large as the workspace", sway,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch", 800 - d.two.Width, 600 - d.two.Height); }, "2",
       &Docks::two},
      {"hidden at the corner, half as tall", sway,
       [](const Docks& d) { return dropAt(d.two, "__i3_scratch", 0, -d.two.Height / 2); }, "2", &Docks::two},
      {"shown here, docked elsewhere: hidden", both, [](const Docks& d) { return dropAt(d.one, "2"); }, "2", nullptr},
      {"shown on the other monitor", both, [](const Docks& d) { return dropAt(d.one, "1"); }, "2", &Docks::two},
      {"not a scratchpad window", i3,
       [](const Docks& d) {
         Win w = dropAt(d.one, "1");
         w.tiled = true;
         return w;
       },
       "2", nullptr},
      {"a floating window that i3 does not count as a scratchpad window", i3,
       [](const Docks& d) {
         Win w = dropAt(d.one, "1");
         w.scratchpadState = "none";
         return w;
       },
       "2", nullptr},
      {"no focused workspace", both, [](const Docks& d) { return dropAt(d.one, "__i3_scratch"); }, "", nullptr},
      // -W: the dock along the edge is the one that the launch gives; a
      // window at the whole edge's dock does not stand docked.
      {"-W, docked here", both, [](const Docks& d) { return dropAt(d.twoHalf, "__i3_scratch"); }, "2", nullptr, true},
      {"-W, docked on the other monitor", both, [](const Docks& d) { return dropAt(d.oneHalf, "__i3_scratch"); }, "2",
       &Docks::twoHalf, true},
      {"-W, at the whole edge's dock here", both, [](const Docks& d) { return dropAt(d.two, "__i3_scratch"); }, "2",
       &Docks::twoHalf, true},
  };
  for (const Docks& d : kDocks) {
    for (const auto& c : cases) {
      for (WM wm : c.on) {
        SCOPED_TRACE(std::string(d.position) + ": " + c.name + " on " + nameOf(wm));
        V options = {"-p", d.position, "-H", "0.5"};
        if (c.halfWidth) options.insert(options.end(), {"-W", "0.5"});
        const Decided press = pressed({.windows = {c.window(d)}, .focus = c.focus, .wm = wm}, options);
        EXPECT_EQ(trace(press), V{kShow + (c.sent ? dockedAt(d.*c.sent) : "")});
      }
    }
  }
}

// -o: the window shows on the workspace of its output, from wherever the
// focus is, and takes the focus there; an output that is not active leaves
// the press as it is without -o, said on the log. Shown and focused, the
// window hides wherever it stands.
TEST(Press, WithAnOutputItShowsOnThatOutputsWorkspace) {
  // -p top -H 0.5: 1280x400 at 0,0 on workspace 1, 800x300 at 1280,0 on 2 (fake-1).
  const ipc::Rect one{0, 0, 1280, 400}, two{1280, 0, 800, 300};
  auto missing = [](const std::string& output) {
    return "log: no active output \"" + output + "\" (there are fake-0, fake-1); showing on fake-0";
  };
  auto focusedOn = [](Win w) {
    w.focused = true;
    return w;
  };
  const struct {
    const char* name;
    V options;
    std::string primary;
    Win window;
    std::string focus;
    V trace;
  } cases[] = {
      {"hidden, from the other output", {"-o", "fake-1"}, "", dropAt(two, "__i3_scratch"), "1",
       {"outputs", kShow + dockedAt(two)}},
      {"hidden, docked there, from there", {"-o", "fake-1"}, "", dropAt(two, "__i3_scratch"), "2",
       {"outputs", kShow}},
      {"hidden, docked elsewhere, from there", {"-o", "fake-1"}, "", dropAt(one, "__i3_scratch"), "2",
       {"outputs", kShow + dockedAt(two)}},
      {"shown there, the focus on the other output", {"-o", "fake-1"}, "", dropAt(two, "2"), "1",
       {"outputs", kFocus}},
      {"shown there off its dock, the focus elsewhere", {"-o", "fake-1"}, "", dropAt(one, "2"), "1",
       {"outputs", kFocus + dockedAt(two)}},
      {"shown on the other output, the focus there", {"-o", "fake-1"}, "", dropAt(one, "1"), "1",
       {"outputs", kShow + dockedAt(two)}},
      {"the primary output", {"-o", "primary"}, "fake-1", dropAt(two, "__i3_scratch"), "1",
       {"outputs", kShow + dockedAt(two)}},
      {"an output that is not active", {"-o", "HDMI-2"}, "", dropAt(two, "__i3_scratch"), "1",
       {"outputs", missing("HDMI-2"), kShow + dockedAt(one)}},
      {"a misspelt output", {"-o", "fake-7"}, "", dropAt(two, "__i3_scratch"), "1",
       {"outputs", missing("fake-7"), kShow + dockedAt(one)}},
      {"primary, with none marked primary", {"-o", "primary"}, "", dropAt(two, "__i3_scratch"), "1",
       {"outputs", missing("primary"), kShow + dockedAt(one)}},
      {"shown and focused here", {"-o", "fake-1"}, "", focusedOn(dropAt(two, "1")), "1", {"outputs", kShow}},
      {"shown and focused there", {"-o", "fake-1"}, "", focusedOn(dropAt(two, "2")), "2", {"outputs", kShow}},
      // Every run with -o says so when its output is not there, a hide too.
      {"shown and focused, an output that is not there", {"-o", "HDMI-2"}, "", focusedOn(dropAt(two, "2")), "2",
       {"outputs", "log: no active output \"HDMI-2\" (there are fake-0, fake-1)", kShow}},
      {"-x, an output that is not there", {"-x", "-o", "HDMI-2"}, "", dropAt(two, "2"), "1",
       {"outputs", "log: no active output \"HDMI-2\" (there are fake-0, fake-1)", kHide}},
      {"a launch, an output that is not there", {"-m", "new", "-o", "HDMI-2"}, "", dropAt(two, "2"), "1",
       {"outputs", missing("HDMI-2"), "launch"}},
  };
  for (const auto& c : cases) {
    for (WM wm : kWms) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      V options = c.options;
      options.insert(options.end(), {"-p", "top", "-H", "0.5"});
      const Desktop desktop{
          .windows = {c.window}, .focus = c.focus, .wm = wm, .primary = c.primary, .unplugged = true};
      EXPECT_EQ(trace(pressed(desktop, options)), c.trace);
    }
  }
}

// -g: the dock again of a show keeps the gap, at every edge and with -W; a
// window that stands at its dock with the gap is not docked again; a gap
// that leaves no room is not applied, and the log says so.
TEST(Press, TheDockAgainKeepsTheGap) {
  // Shown on workspace 2 (800x600 at 1280,0), -H 0.5, a window docked on workspace 1.
  const Win elsewhere = dropAt({0, 0, 1280, 400}, "__i3_scratch");
  const struct {
    const char* name;
    V options;
    Win window;
    V trace;
  } cases[] = {
      {"top", {"-p", "top", "-g", "10"}, elsewhere, {kShow + dockedAt({1290, 10, 780, 300})}},
      {"bottom", {"-p", "bottom", "-g", "10"}, elsewhere, {kShow + dockedAt({1290, 290, 780, 300})}},
      {"left", {"-p", "left", "-g", "10"}, elsewhere, {kShow + dockedAt({1290, 10, 400, 580})}},
      {"right", {"-p", "right", "-g", "10"}, elsewhere, {kShow + dockedAt({1670, 10, 400, 580})}},
      {"top, -W shorter than the gaps leave", {"-p", "top", "-W", "0.5", "-g", "10"}, elsewhere,
       {kShow + dockedAt({1480, 10, 400, 300})}},
      {"left, -W longer than the gaps leave", {"-p", "left", "-W", "0.99", "-g", "10"}, elsewhere,
       {kShow + dockedAt({1290, 10, 400, 580})}},
      {"already docked with the gap", {"-p", "right", "-g", "10"}, dropAt({1670, 10, 400, 580}, "__i3_scratch"),
       {kShow}},
      {"docked without the gap", {"-p", "right", "-g", "10"}, dropAt({1680, 0, 400, 600}, "__i3_scratch"),
       {kShow + dockedAt({1670, 10, 400, 580})}},
      {"no room along the edge", {"-p", "top", "-g", "400"}, elsewhere,
       {"log: no room for a gap of 400 px along the 800 px edge; docking without it",
        kShow + dockedAt({1280, 0, 800, 300})}},
      {"no room, already docked without it", {"-p", "left", "-g", "300"}, dropAt({1280, 0, 400, 600}, "__i3_scratch"),
       {"log: no room for a gap of 300 px along the 600 px edge; docking without it", kShow}},
  };
  for (const auto& c : cases) {
    for (WM wm : kWms) {
      SCOPED_TRACE(std::string(c.name) + " on " + nameOf(wm));
      V options = c.options;
      options.insert(options.end(), {"-H", "0.5"});
      EXPECT_EQ(trace(pressed({.windows = {c.window}, .focus = "2", .wm = wm}, options)), c.trace);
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
