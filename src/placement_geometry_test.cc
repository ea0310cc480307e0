// Where a placement docks the window: the edge and the ratio, the length
// along the edge (-W), the gap to the edges (-g) and the output (-o), each
// truncated toward zero as i3 takes whole pixels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "position.h"
#include "testing/log_lines.h"
#include "testing/placement_run.h"

namespace {

using testing_i3::geometry;
using testing_i3::kWorkspaces;
using testing_i3::placement;
using testing_i3::PlacementRun;
using testing_i3::workspace;

struct GeometryCase {
  const char* name;
  int64_t pos;
  double ratio;
  std::string workspaces;
  std::string geometry;
};

TEST(Placement, GeometryFollowsTheEdgeAndTruncatesTowardZero) {
  const std::string max = std::to_string(std::numeric_limits<int64_t>::max());
  const std::string min = std::to_string(std::numeric_limits<int64_t>::min());
  const std::string unfocusedFirst =
      "[" + workspace(false, 9, 9, 99, 99) + "," + workspace(true, 0, 30, 800, 600) + "]";
  const GeometryCase cases[] = {
      {"top", TOP, 0.25, kWorkspaces, geometry("800", "150", "0", "30")},
      {"bottom", BOTTOM, 0.25, kWorkspaces, geometry("800", "150", "0", "480")},
      {"left", LEFT, 0.25, kWorkspaces, geometry("200", "600", "0", "30")},
      {"right", RIGHT, 0.25, kWorkspaces, geometry("200", "600", "600", "30")},
      {"the first focused workspace counts", TOP, 0.25, unfocusedFirst, geometry("800", "150", "0", "30")},
      // 100 * 0.29 is 28.999999999999996 in binary floating point.
      {"0.29 of 100", TOP, 0.29, "[" + workspace(true, 0, 0, 800, 100) + "]", geometry("800", "28", "0", "0")},
      {"a negative product", BOTTOM, -0.25, "[" + workspace(true, 0, 0, 800, 601) + "]",
       geometry("800", "-150", "0", "751")},
      {"not clamped", RIGHT, 1.5, kWorkspaces, geometry("1200", "600", "-400", "30")},
      {"no focused workspace", RIGHT, 0.25, "[" + workspace(false, 0, 30, 800, 600) + "]",
       geometry("0", "0", "0", "0")},
      {"no workspaces at all", BOTTOM, 0.25, "[]", geometry("0", "0", "0", "0")},
      {"a NaN ratio", BOTTOM, std::nan(""), kWorkspaces, geometry("800", "0", "0", "630")},
      {"an infinite ratio", TOP, INFINITY, kWorkspaces, geometry("800", max, "0", "30")},
      {"a far edge beyond the range", BOTTOM, -INFINITY, kWorkspaces, geometry("800", min, "0", max)},
      {"a product beyond the range", LEFT, 1e300, kWorkspaces, geometry(max, "600", "0", "30")},
      {"a huge negative product", RIGHT, -1e300, kWorkspaces, geometry(min, "600", max, "30")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run({.workspaces = c.workspaces});
    run.position("", c.pos, c.ratio);
    ASSERT_FALSE(run.commands().empty());
    EXPECT_EQ(run.commands()[0], placement("[con_mark=\"^i3swoop$\"]", c.geometry));
  }
}

// -W: the window's length along its edge, centred there; the default is
// the whole edge, as without it.
TEST(Placement, WidthCentresTheWindowAlongItsEdge) {
  const std::string odd = "[" + workspace(true, -1001, 7, 801, 599) + "]";
  const struct {
    const char* name;
    int64_t pos;
    double width;
    std::string workspaces;
    std::string geometry;
  } cases[] = {
      // Workspace 0,30 800x600 and -H 0.25.
      {"top", TOP, 0.5, kWorkspaces, geometry("400", "150", "200", "30")},
      {"bottom", BOTTOM, 0.5, kWorkspaces, geometry("400", "150", "200", "480")},
      {"left", LEFT, 0.5, kWorkspaces, geometry("200", "300", "0", "180")},
      {"right", RIGHT, 0.5, kWorkspaces, geometry("200", "300", "600", "180")},
      {"top, the default", TOP, 1, kWorkspaces, geometry("800", "150", "0", "30")},
      {"left, the default", LEFT, 1, kWorkspaces, geometry("200", "600", "0", "30")},
      // 801 * 0.5 = 400.5 -> 400, then (801 - 400) / 2 = 200.5 -> 200; at
      // the left 599 * 0.5 -> 299, (599 - 299) / 2 = 150.
      {"top, both truncated", TOP, 0.5, odd, geometry("400", "149", "-801", "7")},
      {"left, both truncated", LEFT, 0.5, odd, geometry("200", "299", "-1001", "157")},
      // 600 * 0.57 is 341.99999999999994 in binary floating point; (600 - 341) / 2 = 129.5 -> 129.
      {"right, 0.57", RIGHT, 0.57, kWorkspaces, geometry("200", "341", "600", "159")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run({.workspaces = c.workspaces});
    run.position("", c.pos, 0.25, c.width);
    ASSERT_FALSE(run.commands().empty());
    EXPECT_EQ(run.commands()[0], placement("[con_mark=\"^i3swoop$\"]", c.geometry));
  }
}

// -g: the examples of the gap on a workspace 800x600 at 0,30 below a bar,
// the gap that leaves no room (docked without it, and said), and the shrink
// test, which the gap leaves as it is.
TEST(Placement, TheGapKeepsTheWindowOffTheEdges) {
  const struct {
    const char* name;
    int64_t pos;
    double width;
    int64_t gap;
    std::string geometry;
    std::vector<std::string> log{};
  } cases[] = {
      {"top", TOP, 1, 10, geometry("780", "150", "10", "40")},
      {"bottom", BOTTOM, 1, 10, geometry("780", "150", "10", "470")},
      {"left", LEFT, 1, 10, geometry("200", "580", "10", "40")},
      {"right, -W 0.5", RIGHT, 0.5, 10, geometry("200", "300", "590", "180")},
      {"top, -W 0.5", TOP, 0.5, 10, geometry("400", "150", "200", "40")},
      {"top, -g 0", TOP, 1, 0, geometry("800", "150", "0", "30")},
      {"top, one pixel left", TOP, 1, 399, geometry("2", "150", "399", "429")},
      {"top, no room", TOP, 1, 400, geometry("800", "150", "0", "30"),
       {"no room for a gap of 400 px along the 800 px edge; docking without it"}},
      {"right, no room", RIGHT, 0.5, 10000, geometry("200", "300", "600", "180"),
       {"no room for a gap of 10000 px along the 600 px edge; docking without it"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run({.windowHeight = 151});
    Settings settings = PlacementRun::settingsOf("", c.pos, 0.25, c.width);
    settings.gap = c.gap;
    ::testing::internal::CaptureStderr();
    const Dock dock = run.position(settings);
    EXPECT_EQ(testing_i3::logTexts(::testing::internal::GetCapturedStderr()), c.log);
    ASSERT_FALSE(run.commands().empty());
    EXPECT_EQ(run.commands()[0], placement("[con_mark=\"^i3swoop$\"]", c.geometry));
    EXPECT_EQ(dock.workspace, "1");
    EXPECT_EQ(run.shrinkSends(), c.pos == TOP || c.pos == BOTTOM ? 1 : 0) << "151 is taller than 150";
  }
}

// -o: the placement docks at the workspace that output shows, asked for
// only with -o; one that is not active leaves it at the focused workspace,
// said once on the log.
TEST(Placement, WithAnOutputDocksAtTheWorkspaceItShows) {
  const std::string workspaces =
      R"([{"num":1,"name":"1","visible":true,"focused":true,"rect":{"x":0,"y":20,"width":1280,"height":780},"output":"eDP-1"},)"
      R"({"num":2,"name":"mail","visible":true,"focused":false,"rect":{"x":1280,"y":200,"width":800,"height":600},"output":"HDMI-1"},)"
      R"({"num":3,"name":"3","visible":false,"focused":false,"rect":{"x":0,"y":20,"width":1280,"height":780},"output":"eDP-1"}])";
  auto outputs = [](bool hdmiPrimary) {
    return R"([{"name":"xroot-0","active":false,"primary":false,"rect":{"x":0,"y":0,"width":2080,"height":800},"current_workspace":null},)"
           R"({"name":"eDP-1","active":true,"primary":false,"rect":{"x":0,"y":0,"width":1280,"height":800},"current_workspace":"1"},)"
           R"({"name":"HDMI-1","active":true,"primary":)" +
           std::string(hdmiPrimary ? "true" : "false") +
           R"(,"rect":{"x":1280,"y":200,"width":800,"height":600},"current_workspace":"mail"}])";
  };
  const std::string there = geometry("800", "150", "1280", "200");
  const std::string here = geometry("1280", "195", "0", "20");
  auto missing = [](const std::string& output) {
    return "no active output \"" + output + "\" (there are eDP-1, HDMI-1); showing on eDP-1";
  };
  const struct {
    const char* name;
    std::string output;
    bool hdmiPrimary;
    std::string geometry;
    std::string workspace;
    std::vector<std::string> log{};
  } cases[] = {
      {"named", "HDMI-1", false, there, "mail"},
      {"the focused one, named", "eDP-1", false, here, "1"},
      {"primary", "primary", true, there, "mail"},
      {"known but not active", "xroot-0", false, here, "1", {missing("xroot-0")}},
      {"unknown", "HDMI-2", true, here, "1", {missing("HDMI-2")}},
      {"primary with none marked", "primary", false, here, "1", {missing("primary")}},
      {"a name in another case", "hdmi-1", false, here, "1", {missing("hdmi-1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run({.workspaces = workspaces, .outputs = outputs(c.hdmiPrimary)});
    Settings settings = PlacementRun::settingsOf("", TOP, 0.25);
    settings.output = c.output;
    ::testing::internal::CaptureStderr();
    const Dock dock = run.position(settings);
    EXPECT_EQ(testing_i3::logTexts(::testing::internal::GetCapturedStderr()), c.log);
    EXPECT_THAT(run.commands(), ::testing::ElementsAre(placement("[con_mark=\"^i3swoop$\"]", c.geometry)));
    EXPECT_EQ(dock.workspace, c.workspace);
    EXPECT_EQ(run.types(),
              (std::vector<int32_t>{ipc::I3GetWorkspaces, ipc::I3GetOutputs, ipc::I3Command, ipc::I3GetTree}));
  }
}

}  // namespace
