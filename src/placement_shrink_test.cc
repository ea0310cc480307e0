// The shrink after a placement: sent once, and only when the window came
// out taller than asked, as i3 or sway measures its frame. (This fake's
// window takes no shrink: a second look finds it as tall, and the shrink is
// not sent again.)
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "position.h"
#include "testing/placement_run.h"
#include "testing/wm.h"

namespace {

using testing_i3::nameOf;
using testing_i3::PlacementRun;
using testing_i3::WM;

struct ShrinkCase {
  const char* name;
  int64_t pos;
  std::optional<std::string> windowMark;
  int64_t windowHeight;  // of its frame, title bar included
  bool shrinks;
  double width = 1;
  WM wm = WM::I3;
  int64_t titleBar = 0;  // on sway, what its rect leaves out
};

TEST(Placement, ShrinksOnceOnlyWhenTheWindowCameOutTaller) {
  // Workspace 800x600 and ratio 0.25: 150 high at the top, all 600 at the left.
  const ShrinkCase cases[] = {
      {"taller", TOP, "i3swoop", 151, true},
      {"as tall", TOP, "i3swoop", 150, false},
      {"shorter", TOP, "i3swoop", 137, false},
      {"left edge, taller than the workspace", LEFT, "i3swoop", 601, true},
      {"left edge, the workspace's height", LEFT, "i3swoop", 600, false},
      {"window gone before the check", TOP, std::nullopt, 0, false},
      {"only a window with a longer mark", TOP, "i3swoopx", 900, false},
      // -W 0.5 at the left: the window is 300 high, not the workspace's 600.
      {"left edge, half its length, taller", LEFT, "i3swoop", 301, true, 0.5},
      {"left edge, half its length, as tall", LEFT, "i3swoop", 300, false, 0.5},
      {"top edge, half its length: the height is the ratio's", TOP, "i3swoop", 151, true, 0.5},
      {"top edge, half its length, as tall", TOP, "i3swoop", 150, false, 0.5},
      // sway's rect leaves out the title bar: the frame counts, as i3 gives it.
      {"as tall with its title bar", TOP, "i3swoop", 150, false, 1, WM::Sway, 25},
      {"taller with its title bar", TOP, "i3swoop", 151, true, 1, WM::Sway, 25},
      {"no title bar, as tall", TOP, "i3swoop", 150, false, 1, WM::Sway, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + nameOf(c.wm));
    PlacementRun run({.windowMark = c.windowMark, .windowHeight = c.windowHeight, .wm = c.wm, .titleBar = c.titleBar});
    run.position("", c.pos, 0.25, c.width, c.wm);
    // After a shrink i3, which gives the size at once, is asked for the tree
    // again, for where the window now stands; on sway the watch after the
    // launch looks.
    std::vector<int32_t> expected = {ipc::I3GetWorkspaces, ipc::I3Command, ipc::I3GetTree};
    if (c.shrinks) expected.push_back(ipc::I3Command);
    if (c.shrinks && c.wm == WM::I3) expected.push_back(ipc::I3GetTree);
    EXPECT_EQ(run.types(), expected);
    if (c.shrinks) {
      EXPECT_EQ(run.commands().back(), "[con_mark=\"^i3swoop$\"] resize shrink height");
    }
  }
}

}  // namespace
