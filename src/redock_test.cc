// The re-dock on a show. A window shown from the scratchpad comes back where
// it last stood. When the press will show it on a workspace where it does
// not stand docked (it was docked on another monitor), the dock for the
// focused workspace comes in the same command; a press that hides it
// changes nothing else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/commands.h"
#include "testing/tool_session.h"

namespace {

using namespace testing_i3;

// Where the window stands docked with -H 0.5 at one edge: on workspace 1
// (1280x800 at 0,0) and on workspace 2 (800x600 at 1280,0), along the whole
// edge and, with -W 0.5, along half of it, centred.
struct Docks {
  const char* position;
  DesktopWindow one, two;
  DesktopWindow oneHalf, twoHalf;
};

const Docks kDocks[] = {
    {"top", {.x = 0, .y = 0, .width = 1280, .height = 400}, {.x = 1280, .y = 0, .width = 800, .height = 300},
     {.x = 320, .y = 0, .width = 640, .height = 400}, {.x = 1480, .y = 0, .width = 400, .height = 300}},
    {"bottom", {.x = 0, .y = 400, .width = 1280, .height = 400}, {.x = 1280, .y = 300, .width = 800, .height = 300},
     {.x = 320, .y = 400, .width = 640, .height = 400}, {.x = 1480, .y = 300, .width = 400, .height = 300}},
    {"left", {.x = 0, .y = 0, .width = 640, .height = 800}, {.x = 1280, .y = 0, .width = 400, .height = 600},
     {.x = 0, .y = 200, .width = 640, .height = 400}, {.x = 1280, .y = 150, .width = 400, .height = 300}},
    {"right", {.x = 640, .y = 0, .width = 640, .height = 800}, {.x = 1680, .y = 0, .width = 400, .height = 600},
     {.x = 640, .y = 200, .width = 640, .height = 400}, {.x = 1680, .y = 150, .width = 400, .height = 300}},
};

// `w` on `workspace`, `dw` wider and `dh` taller.
DesktopWindow at(DesktopWindow w, const std::string& workspace, int64_t dw = 0, int64_t dh = 0) {
  w.workspace = workspace;
  w.width += dw;
  w.height += dh;
  return w;
}

DesktopWindow withScratchpadState(DesktopWindow w, const std::string& state) {
  w.scratchpadState = state;
  return w;
}

// On i3 only the corner and the bounds count: terminals round their size to
// whole cells. On sway the frame counts, title bar included, and so does its
// size: a window hidden soon after its placement may keep the size its
// program first had (the whole workspace, at the dock's corner).
TEST(ToggleShow, DocksAgainWhenShownWhereItDoesNotStandDocked) {
  const std::vector<WM> both = {WM::I3, WM::Sway}, i3 = {WM::I3}, sway = {WM::Sway};
  const struct {
    const char* name;
    std::vector<WM> on;
    std::function<DesktopWindow(const Docks&)> window;
    std::string focused;
    DesktopWindow Docks::*sent;  // the dock that the show command carries, if any
    bool halfWidth = false;      // -W 0.5
  } cases[] = {
      {"hidden, docked here", both, [](const Docks& d) { return at(d.two, "__i3_scratch"); }, "2", nullptr},
      {"hidden, docked here, a few pixels short", both,
       [](const Docks& d) { return at(d.two, "__i3_scratch", -4, -6); }, "2", nullptr},
      {"hidden, docked here, a cell short", sway, [](const Docks& d) { return at(d.two, "__i3_scratch", -9, -9); },
       "2", nullptr},
      {"hidden, docked on the other monitor", both, [](const Docks& d) { return at(d.one, "__i3_scratch"); }, "2",
       &Docks::two},
      {"hidden, docked on this monitor, shown on the other", both,
       [](const Docks& d) { return at(d.two, "__i3_scratch"); }, "1", &Docks::one},
      {"hidden, one pixel off the corner", i3,
       [](const Docks& d) {
         DesktopWindow w = at(d.two, "__i3_scratch");
         w.y += 1;
         return w;
       },
       "2", &Docks::two},
      {"hidden at the corner, wider than the workspace", i3,
       [](const Docks& d) { return at(d.two, "__i3_scratch", 801 - d.two.width); }, "2", &Docks::two},
      {"hidden at the corner, taller than the workspace", i3,
       [](const Docks& d) { return at(d.two, "__i3_scratch", 0, 601 - d.two.height); }, "2", &Docks::two},
      {"hidden at the corner, as large as the workspace", i3,
       [](const Docks& d) { return at(d.two, "__i3_scratch", 800 - d.two.width, 600 - d.two.height); }, "2",
       nullptr},
      {"hidden at the corner, as large as the workspace", sway,
       [](const Docks& d) { return at(d.two, "__i3_scratch", 800 - d.two.width, 600 - d.two.height); }, "2",
       &Docks::two},
      {"hidden at the corner, half as tall", sway,
       [](const Docks& d) { return at(d.two, "__i3_scratch", 0, -d.two.height / 2); }, "2", &Docks::two},
      {"shown here, docked elsewhere: hidden", both, [](const Docks& d) { return at(d.one, "2"); }, "2", nullptr},
      {"shown on the other monitor", both, [](const Docks& d) { return at(d.one, "1"); }, "2", &Docks::two},
      {"not a scratchpad window", i3,
       [](const Docks& d) { return withScratchpadState(at(d.one, "1"), ""); }, "2", nullptr},
      {"a floating window that i3 does not count as a scratchpad window", i3,
       [](const Docks& d) { return withScratchpadState(at(d.one, "1"), "none"); }, "2", nullptr},
      {"no focused workspace", both, [](const Docks& d) { return at(d.one, "__i3_scratch"); }, "", nullptr},
      // -W: the dock along the edge is the one that the launch gives; a
      // window at the whole edge's dock does not stand docked.
      {"-W, docked here", both, [](const Docks& d) { return at(d.twoHalf, "__i3_scratch"); }, "2", nullptr, true},
      {"-W, docked on the other monitor", both, [](const Docks& d) { return at(d.oneHalf, "__i3_scratch"); }, "2",
       &Docks::twoHalf, true},
      {"-W, at the whole edge's dock here", both, [](const Docks& d) { return at(d.two, "__i3_scratch"); }, "2",
       &Docks::twoHalf, true},
  };
  for (const Docks& d : kDocks) {
    for (const auto& c : cases) {
      for (WM wm : c.on) {
        SCOPED_TRACE(std::string(d.position) + ": " + c.name + " on " + nameOf(wm));
        DesktopWindow window = c.window(d);
        window.marks = {"i3swoop"};
        window.wm = wm;
        ToolSession session({.wm = wm, .beforeJson = desktopJson(window, c.focused)});
        std::vector<std::string> args = {"-p", d.position, "-H", "0.5"};
        if (c.halfWidth) args.insert(args.end(), {"-W", "0.5"});
        args.insert(args.end(), {"--", session.program()});
        session.start(args);
        EXPECT_EQ(session.finish(), 0);
        std::string show = showCommand();
        if (c.sent != nullptr) {
          const DesktopWindow& to = d.*c.sent;
          show += ", " + dockCommand(to.x, to.y, to.width, to.height);
        }
        EXPECT_THAT(session.commands(), ::testing::ElementsAre(show));
        // sway's press goes on to watch a window it shows.
        if (wm == WM::I3) {
          EXPECT_EQ(session.fake.requests().size(), 2u);
        }
        EXPECT_EQ(session.err(), "");
      }
    }
  }
}

}  // namespace
