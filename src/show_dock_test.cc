// Where a show docks the window, by the desktop the press finds: again where
// it would not stand docked, on the workspace of -o's output, and with -g's
// gap; on i3 and sway alike. In memory, as toggle_test.cc does it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/decided.h"
#include "testing/desktop.h"

namespace {

using namespace testing_i3;
using V = std::vector<std::string>;

const WM kWms[] = {WM::I3, WM::Sway};
const std::string kShow = R"([con_mark="^i3swoop$"], scratchpad show)";
const std::string kFocus = R"([con_mark="^i3swoop$"], focus)";
const std::string kHide = R"([con_mark="^i3swoop$"], move scratchpad)";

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

}  // namespace
