#include "window_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "position.h"
#include "testing/scoped_env.h"
#include "testing/window_managers.h"

namespace {

using testing_i3::ByWindowManager;
using testing_i3::kBoth;

TEST(WindowManager, TheMarkCommandQuotesTheMarkAsEachReadsIt) {
  const struct {
    std::string mark;
    ByWindowManager quoted;
  } cases[] = {
      {"i3swoop", {R"("i3swoop")", R"("i3swoop")"}},
      {R"(i3swoopa\b, c)", {R"("i3swoopa\\b, c")", R"("i3swoopa\b, c")"}},
      {R"(a"b\)", {R"("a\"b\\")", ""}},
  };
  for (const auto& c : cases) {
    for (const WindowManager* wm : kBoth) {
      SCOPED_TRACE(std::string(wm->name) + ": " + c.mark);
      if (c.quoted.of(*wm).empty()) continue;  // a mark sway cannot name
      EXPECT_EQ(wm->quote(c.mark), c.quoted.of(*wm));
    }
  }
}

// No value of sway's holds a double quote or a line end, or ends in a
// backslash; i3 names any mark.
TEST(WindowManager, SwayCannotNameADoubleQuoteALineEndOrATrailingBackslash) {
  const struct {
    std::string mark;
    std::string quoted;  // in sway's refusal; "" where sway names it
  } cases[] = {
      {"i3swoop", ""},           {R"(i3swoopa\b)", ""},          {"i3swoopx, kill; nop", ""},
      {"i3swoop\tü", ""},        {R"(i3swoopa"b)", R"("i3swoopa\"b")"}, {"i3swoopa\nb", R"("i3swoopa\nb")"},
      {R"(i3swoopa\)", R"("i3swoopa\\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    EXPECT_TRUE(kI3.canName(c.mark).has_value());
    auto sway = kSway.canName(c.mark);
    ASSERT_EQ(sway.has_value(), c.quoted.empty());
    if (!sway) {
      EXPECT_EQ(sway.error().text,
                "sway cannot name the mark " + c.quoted + ": it holds a double quote or a line end, or ends in a backslash");
    }
  }
}

// A dock of 1280x200 at the top or the bottom of a workspace of 1280x800
// at 0,0: a window of about the dock's size, never larger, stands there with
// its outer side on the edge, centred along it; on i3 one of a size of its
// own at the dock's corner stands there too, within the workspace.
TEST(WindowManager, ShownWindowsStandAtTheDockBySizeOnSwayAndByBoundsOnI3) {
  const ipc::Rect top{0, 0, 1280, 200}, bottom{0, 600, 1280, 200}, workspace{0, 0, 1280, 800};
  const struct {
    const char* name;
    int64_t pos;
    ipc::Rect frame;
    bool i3, sway;
  } cases[] = {
      {"docked", TOP, {0, 0, 1280, 200}, true, true},
      {"a cell short, centred", TOP, {4, 0, 1271, 191}, true, true},
      {"a cell short, at the bottom edge", BOTTOM, {4, 609, 1271, 191}, true, true},
      {"a cell short, at the dock's corner", TOP, {0, 0, 1271, 191}, false, false},
      {"a cell short, off the bottom edge", BOTTOM, {4, 600, 1271, 191}, false, false},
      {"off the edge by a pixel", TOP, {0, 1, 1280, 200}, false, false},
      {"the whole workspace", TOP, {0, 0, 1280, 800}, true, false},
      {"half as long, at the dock's corner", TOP, {0, 0, 640, 200}, true, false},
      {"half as long, at a flush window's corner", TOP, {2, 0, 640, 200}, true, false},
      {"half as long, centred", TOP, {320, 0, 640, 200}, false, false},
      {"a pixel wider than the workspace", TOP, {0, 0, 1281, 200}, false, false},
      {"a few pixels taller than the dock", TOP, {0, 0, 1280, 204}, false, false},
      {"taller than the workspace", TOP, {0, 0, 1280, 801}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ipc::Rect& dock = c.pos == TOP ? top : bottom;
    EXPECT_EQ(kI3.standsAt(c.frame, dock, c.pos, workspace), c.i3);
    EXPECT_EQ(kSway.standsAt(c.frame, dock, c.pos, workspace), c.sway);
  }
}

ipc::I3Node treeOf(const std::string& json) {
  ipc::I3Node root;
  EXPECT_TRUE(ipc::decodeNode(json, root).has_value()) << json;
  ipc::parseTree(root);
  return root;
}

// sway's outputs say whether they are active, and its windows name the
// protocol they speak; i3's tree carries neither.
TEST(WindowManager, TheTreeSaysWhoseItIs) {
  const struct {
    const char* name;
    std::string json;
    const WindowManager* wm;
  } cases[] = {
      {"i3's outputs and an X window",
       R"({"type":"root","nodes":[{"type":"output","name":"__i3","nodes":[]},{"type":"output","name":"xroot-0",)"
       R"("nodes":[{"type":"con","nodes":[{"type":"workspace","nodes":[{"type":"con","window":4194316}]}]}]}]})",
       &kI3},
      {"sway's outputs, no window",
       R"({"type":"root","nodes":[{"type":"output","name":"__i3","nodes":[]},)"
       R"({"type":"output","name":"HEADLESS-1","active":true,"make":"headless","nodes":[]}]})",
       &kSway},
      {"an output sway has turned off, no window",
       R"({"type":"root","nodes":[{"type":"output","name":"HEADLESS-1","active":false,"nodes":[]}]})", &kI3},
      {"a hidden Wayland window",
       R"({"type":"root","nodes":[{"type":"output","name":"__i3","nodes":[{"type":"workspace","name":"__i3_scratch",)"
       R"("floating_nodes":[{"type":"floating_con","shell":"xdg_shell","app_id":"foot"}]}]}]})",
       &kSway},
      {"an X window through Xwayland",
       R"({"type":"root","nodes":[{"type":"output","nodes":[{"type":"workspace","nodes":[{"type":"con","window":5,)"
       R"("shell":"xwayland"}]}]}]})",
       &kSway},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(&windowManagerOf(treeOf(c.json)), c.wm);
  }
}

// i3 keeps a scratchpad window in a floating container that says so; sway's
// window is the floating container, and says nothing.
TEST(WindowManager, EachKnowsItsScratchpadWindows) {
  const struct {
    const char* name;
    std::string box;  // the workspace's floating node, whose first window (or itself) is asked
    bool i3, sway;
  } cases[] = {
      {"i3's scratchpad window",
       R"({"type":"floating_con","scratchpad_state":"changed","nodes":[{"type":"con","window":1}]})", true, false},
      {"i3's floating window, not in the scratchpad",
       R"({"type":"floating_con","scratchpad_state":"none","nodes":[{"type":"con","window":1}]})", false, false},
      {"sway's floating window", R"({"type":"floating_con","shell":"xdg_shell"})", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ipc::I3Node root = treeOf(R"({"type":"root","nodes":[{"type":"workspace","floating_nodes":[)" + c.box + "]}]}");
    ipc::I3Node& box = root.Nodes[0].Floating_Nodes[0];
    const ipc::I3Node& window = box.Nodes.empty() ? box : box.Nodes[0];
    EXPECT_EQ(kI3.isScratchpadWindow(window), c.i3);
    EXPECT_EQ(kSway.isScratchpadWindow(window), c.sway);
  }
  ipc::I3Node tiled = treeOf(R"({"type":"root","nodes":[{"type":"workspace","nodes":[{"type":"con","window":1}]}]})");
  for (const WindowManager* wm : kBoth) EXPECT_FALSE(wm->isScratchpadWindow(tiled.Nodes[0].Nodes[0])) << wm->name;
}

// Only sway leaves a Wayland dialog without an owner: a floating window of
// the drop-down's own process counts as its dialog there.
TEST(WindowManager, OnlySwayTakesAFloatingWindowOfTheDropDownsProcessForItsDialog) {
  const struct {
    const char* name;
    std::string window;
    bool sway;
  } cases[] = {
      {"its process's floating window", R"({"type":"floating_con","shell":"xdg_shell","pid":5})", true},
      {"another process's floating window", R"({"type":"floating_con","shell":"xdg_shell","pid":6})", false},
      {"its process's tiled window", R"({"type":"con","shell":"xdg_shell","pid":5})", false},
      {"its process's X window", R"({"type":"floating_con","shell":"xwayland","pid":5})", false},
      {"no process named", R"({"type":"floating_con","shell":"xdg_shell","pid":0})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ipc::I3Node root = treeOf(R"({"type":"root","nodes":[{"type":"floating_con","shell":"xdg_shell","pid":)" +
                              std::string(std::string(c.name) == "no process named" ? "0" : "5") + "}," + c.window +
                              "]}");
    EXPECT_FALSE(kI3.isUnnamedDialog(root.Nodes[1], root.Nodes[0]));
    EXPECT_EQ(kSway.isUnnamedDialog(root.Nodes[1], root.Nodes[0]), c.sway);
  }
}

// A failure may come before any request: the bar goes by the environment.
TEST(WindowManager, TheFailureBarGoesByTheEnvironment) {
  const struct {
    const char* name;
    std::optional<std::string> swaysock, wayland, display;
    std::optional<std::string_view> bar;
  } cases[] = {
      {"sway with Xwayland", "/run/sway.sock", "wayland-1", ":0", "swaynag"},
      {"sway without Xwayland", "/run/sway.sock", "wayland-1", std::nullopt, "swaynag"},
      {"SWAYSOCK but no Wayland display", "/run/sway.sock", std::nullopt, ":0", "i3-nagbar"},
      {"an empty SWAYSOCK", "", "wayland-1", ":0", "i3-nagbar"},
      {"i3", std::nullopt, std::nullopt, ":0", "i3-nagbar"},
      {"no display", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_i3::ScopedEnv swaysock("SWAYSOCK", c.swaysock), wayland("WAYLAND_DISPLAY", c.wayland),
        display("DISPLAY", c.display);
    EXPECT_EQ(failureBarProgram(), c.bar);
  }
}

}  // namespace
