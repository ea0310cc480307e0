// The launch branch on a real i3: the first run starts the program, and its
// window comes out marked, in the scratchpad, shown, and docked at the edge
// of the focused workspace with the size asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

namespace e2e {
namespace {

// i3 rounds a terminal's size down to whole character cells (kCellWidth x
// kCellHeight), and a launch takes a step off a window that came out taller.
// So a window may be narrower than asked by 0 to 5 px and lower by 0 to 12
// px, never larger, and never off by a whole cell: a whole cell short would
// be a wrong size, not rounding.

const Screen kOneScreen{};
// A second output to the right of the first and lower down, so that the
// workspace on it starts at 1280,200, not at the screen's origin.
const Screen kTwoOutputs{.size = "2080x800", .fakeOutputs = "1280x800+0+0,800x600+1280+200"};

struct Placement {
  const char* name;
  Screen screen;
  std::string workspace;  // focused before the run
  Rect workspaceRect;     // what i3 should report for it
  std::vector<std::string> options;
  Rect asked;  // what the tool must ask for
  Terminal terminal = kXterm;
};

// The expected rectangles are worked out by hand from the workspace: width
// and height are the workspace's, one of them scaled by the ratio and the
// fraction dropped; bottom and right windows end at the far edge.
const Placement kPlacements[] = {
    {"defaults_top_quarter", kOneScreen, "1", {0, 0, 1280, 800}, {}, {0, 0, 1280, 200}},
    {"bottom_quarter", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "bottom"}, {0, 600, 1280, 200}},
    {"left_quarter", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "left"}, {0, 0, 320, 800}},
    {"right_quarter", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "right"}, {960, 0, 320, 800}},
    {"top_half", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "top", "-H", "0.5"}, {0, 0, 1280, 400}},
    {"bottom_half", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "bottom", "-H", "0.5"}, {0, 400, 1280, 400}},
    {"left_half", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "left", "-H", "0.5"}, {0, 0, 640, 800}},
    {"right_half", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "right", "-H", "0.5"}, {640, 0, 640, 800}},
    // 800 * 0.29 is 231.99999999999997 in floating point: truncated, not
    // rounded, so the window starts at 569.
    {"bottom_truncated", kOneScreen, "1", {0, 0, 1280, 800}, {"-p", "bottom", "-H", "0.29"}, {0, 569, 1280, 231}},
    {"second_output_top", kTwoOutputs, "2", {1280, 200, 800, 600}, {"-p", "top"}, {1280, 200, 800, 150}},
    {"second_output_bottom", kTwoOutputs, "2", {1280, 200, 800, 600}, {"-p", "bottom", "-H", "0.5"},
     {1280, 500, 800, 300}},
    {"second_output_left", kTwoOutputs, "2", {1280, 200, 800, 600}, {"-p", "left"}, {1280, 200, 200, 600}},
    {"second_output_right", kTwoOutputs, "2", {1280, 200, 800, 600}, {"-p", "right"}, {1880, 200, 200, 600}},
    {"first_of_two_outputs", kTwoOutputs, "1", {0, 0, 1280, 800}, {"-p", "right"}, {960, 0, 320, 800}},
};

// The same cases on sway, with either terminal.
std::vector<Placement> onSway(const std::vector<Terminal>& terminals) {
  std::vector<Placement> out;
  for (const Terminal& terminal : terminals) {
    for (Placement c : kPlacements) {
      c.screen = on(WM::Sway, c.screen);
      c.terminal = terminal;
      out.push_back(c);
    }
  }
  return out;
}

std::string nameOf(const Placement& c) {
  return c.screen.wm == WM::I3 ? c.name : std::string(c.name) + "_" + c.terminal.name;
}

// Names the case in gtest's messages instead of dumping its bytes.
void PrintTo(const Placement& c, std::ostream* out) { *out << nameOf(c); }

class Launch : public testing::TestWithParam<Placement> {};

TEST_P(Launch, DocksTheNewWindowAtItsEdge) {
  const Placement& c = GetParam();
  Session i3(c.screen);
  i3.i3msg({"workspace", c.workspace});
  const Workspace focused = i3.focusedWorkspace();
  ASSERT_EQ(focused.name, c.workspace);
  ASSERT_EQ(focused.rect, c.workspaceRect);

  std::vector<std::string> args = c.options;
  args.push_back("--");
  args.insert(args.end(), c.terminal.argv.begin(), c.terminal.argv.end());
  const SwoopOutcome run = i3.swoop(args);
  ASSERT_EQ(run.exitStatus, 0) << run;

  const auto windows = i3.windows();
  ASSERT_EQ(windows.size(), 1u) << run;
  const Window& w = windows[0];
  EXPECT_TRUE(c.terminal.opened(w)) << "class " << w.windowClass << ", app_id " << w.appId;
  EXPECT_EQ(w.marks, std::vector<std::string>{"i3swoop"});
  EXPECT_TRUE(i3.inScratchpad(w)) << "scratchpad state " << w.scratchpadState;
  EXPECT_EQ(w.floating, "user_on");
  EXPECT_EQ(w.workspace, c.workspace) << "not shown on the focused workspace";

  EXPECT_TRUE(dockedAt(w.rect, c.asked, edgeIn(c.options))) << w.rect << ", asked " << c.asked;
}

INSTANTIATE_TEST_SUITE_P(RealI3, Launch, testing::ValuesIn(kPlacements),
                         [](const auto& info) { return nameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(Sway, Launch, testing::ValuesIn(onSway({kXterm, kFoot})),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace e2e
