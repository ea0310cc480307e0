// Two monitors of different sizes on a real i3: the drop-down docks at the
// edge of the workspace it is shown on, whichever monitor that is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "on_either.h"
#include "session.h"

namespace e2e {
namespace {

// Workspace 1 on the first output, 2 on the smaller second one.
const Screen kTwoMonitors{.size = "2080x800", .fakeOutputs = "1280x800+0+0,800x600+1280+0"};

struct Edge {
  const char* name;
  std::vector<std::string> options;
  Rect onFirst;   // the dock on workspace 1 (1280x800 at 0,0)
  Rect onSecond;  // the dock on workspace 2 (800x600 at 1280,0)
  WM wm = WM::I3;
  Terminal terminal = kXterm;
};

// Worked out by hand: the ratio of the height (top, bottom) or the width
// (left, right) of the workspace, the fraction dropped, at its edge.
const Edge kEdges[] = {
    {"top", {"-p", "top", "-H", "0.3"}, {0, 0, 1280, 240}, {1280, 0, 800, 180}},
    {"bottom", {"-p", "bottom", "-H", "0.3"}, {0, 560, 1280, 240}, {1280, 420, 800, 180}},
    {"left", {"-p", "left", "-H", "0.4"}, {0, 0, 512, 800}, {1280, 0, 320, 600}},
    {"right", {"-p", "right", "-H", "0.4"}, {768, 0, 512, 800}, {1760, 0, 320, 600}},
    // -W: the fraction of the width (top, bottom) or height (left, right),
    // centred: (1280 - 768) / 2 = 256, 1280 + (800 - 480) / 2 = 1440.
    {"top_width", {"-p", "top", "-H", "0.3", "-W", "0.6"}, {256, 0, 768, 240}, {1440, 0, 480, 180}},
    {"left_width", {"-p", "left", "-H", "0.4", "-W", "0.5"}, {0, 200, 512, 400}, {1280, 150, 320, 300}},
};

// On sway with either terminal.
std::vector<Edge> swayEdges() {
  std::vector<Edge> out;
  for (const Terminal& terminal : {kXterm, kFoot}) {
    for (Edge c : onSway(kEdges)) {
      c.terminal = terminal;
      out.push_back(c);
    }
  }
  return out;
}

std::string nameOf(const Edge& c) { return c.wm == WM::I3 ? c.name : std::string(c.name) + "_" + c.terminal.name; }
void PrintTo(const Edge& c, std::ostream* out) { *out << nameOf(c); }

void expectDocked(const Window& w, const Rect& dock, const std::string& edge, const std::string& workspace,
                  const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(w.workspace, workspace);
  EXPECT_TRUE(dockedAt(w.rect, dock, edge)) << w.rect << ", the dock " << dock;
}

class Monitors : public testing::TestWithParam<Edge> {};

TEST_P(Monitors, TheDropDownDocksOnTheMonitorItIsShownOn) {
  const Edge& c = GetParam();
  Session i3(on(c.wm, kTwoMonitors));
  std::vector<std::string> args = c.options;
  args.push_back("--");
  args.insert(args.end(), c.terminal.argv.begin(), c.terminal.argv.end());
  auto press = [&] {
    SwoopOutcome run = i3.swoop(args);
    EXPECT_EQ(run.exitStatus, 0) << run;
    EXPECT_EQ(run.err, "") << run;
    auto marked = withMark(i3.windows(), "i3swoop");
    EXPECT_EQ(marked.size(), 1u);
    return marked.empty() ? Window{} : marked[0];
  };

  ASSERT_EQ(i3.focusedWorkspace().name, "1");
  const Window launched = press();
  expectDocked(launched, c.onFirst, edgeIn(c.options), "1", "launched on the first monitor");

  i3.i3msg({"workspace", "2"});
  const Window moved = press();
  EXPECT_EQ(moved.id, launched.id);
  expectDocked(moved, c.onSecond, edgeIn(c.options), "2", "shown on the second monitor");
  EXPECT_FALSE(press().shown()) << "a press on the monitor it is shown on hides it";
  const Window again = press();
  EXPECT_EQ(again.rect, moved.rect) << "shown again where it was docked";
  EXPECT_EQ(again.workspace, "2");

  // Still shown on the second monitor, it comes over to the first one.
  i3.i3msg({"workspace", "1"});
  expectDocked(press(), c.onFirst, edgeIn(c.options), "1", "back on the first monitor");
  EXPECT_EQ(ofTerminal(i3.windows(), c.terminal).size(), 1u) << "a press launched the program again";
}

INSTANTIATE_TEST_SUITE_P(RealI3, Monitors, testing::ValuesIn(kEdges),
                         [](const auto& info) { return nameOf(info.param); });
INSTANTIATE_TEST_SUITE_P(Sway, Monitors, testing::ValuesIn(swayEdges()),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace e2e
