#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <stdexcept>
#include <vector>

#include "con.h"
#include "ipc/socket.h"
#include "mark.h"
#include "position.h"
#include "testing/fake_i3.h"
#include "testing/log_lines.h"
#include "testing/trees.h"

namespace {

using testing_i3::FakeI3;
using testing_i3::nameOf;
using testing_i3::Request;
using testing_i3::WM;

constexpr const char* kTilingError = "Failed to find appropriate tiling containers for resize operation";

std::string workspace(bool focused, int x, int y, int width, int height) {
  return R"({"num":1,"name":"1","visible":true,"focused":)" + std::string(focused ? "true" : "false") +
         R"(,"rect":{"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":)" +
         std::to_string(width) + R"(,"height":)" + std::to_string(height) + R"(},"output":"screen"})";
}

const std::string kWorkspaces = "[" + workspace(true, 0, 30, 800, 600) + "]";

// The tree after the placement: the window marked `mark`, if any, floating
// in the scratchpad, its frame `height` pixels tall, `titleBar` of them
// sway's title bar.
std::string treeWith(const std::optional<std::string>& mark, int64_t height, WM wm, int64_t titleBar) {
  if (!mark) return treeJson({}, wm);
  return treeJson({{.id = 6, .marks = {*mark}, .height = height, .floating = true, .titleBar = titleBar}}, wm);
}

const WindowManager& windowManager(WM wm) { return wm == WM::I3 ? kI3 : kSway; }

std::string failure(const std::string& error) {
  return error.empty() ? R"([{"success":false}])" : R"([{"success":false,"error":")" + error + R"("}])";
}

// How the fake answers the placement's requests.
struct Script {
  std::string workspaces = kWorkspaces;
  std::optional<std::string> windowMark = "i3swoop";  // none: the window is gone from the tree
  int64_t windowHeight = 150;
  std::vector<std::string> placementReplies{};  // to the first sends of the first command; then success
  std::vector<std::string> shrinkReplies{};
  std::string treeReply{};  // sent instead of the tree when set
  WM wm = WM::I3;
  int64_t titleBar = 0;
  std::string outputs = "[]";  // what GET_OUTPUTS answers
};

std::vector<std::string> times(int n, const std::string& reply) { return std::vector<std::string>(n, reply); }

// A main connection to a fresh fake i3 that follows a Script. A fake that
// serves in a death test's child is connected to there.
struct PlacementRun {
  explicit PlacementRun(Script script, FakeI3::Serving serving = FakeI3::Serving::Here) : fake(serving) {
    auto sends = std::make_shared<std::map<std::string, size_t>>();  // per command text
    fake.onRequest([script, sends](const Request& request) -> std::optional<std::string> {
      switch (request.type) {
        case ipc::I3GetWorkspaces: return ipc::encodeFrame(request.type, script.workspaces);
        case ipc::I3GetOutputs: return ipc::encodeFrame(request.type, script.outputs);
        case ipc::I3GetTree:
          return ipc::encodeFrame(request.type, script.treeReply.empty()
                                                 ? treeWith(script.windowMark, script.windowHeight, script.wm, script.titleBar)
                                                 : script.treeReply);
        case ipc::I3Command: {
          size_t sent = (*sends)[request.payload]++;  // one connection, one server thread
          const auto& replies = request.payload.ends_with("resize shrink height") ? script.shrinkReplies
                                                                                  : script.placementReplies;
          return ipc::encodeFrame(0, sent < replies.size() ? replies[sent] : R"([{"success":true}])");
        }
      }
      return std::nullopt;
    });
    if (serving == FakeI3::Serving::Here) connect();
  }

  void connect() {
    auto connected = ipc::GetIPCSocket();
    if (!connected) throw std::runtime_error(connected.error().text);
    socket = std::move(*connected);
  }

  Dock position(const std::string& mark, int64_t pos, double ratio, double width = 1, WM wm = WM::I3) {
    return position(settingsOf(mark, pos, ratio, width), wm);
  }
  Dock position(const Settings& settings, WM wm = WM::I3) { return con{socket.get()}.position(settings, windowManager(wm)); }

  static Settings settingsOf(const std::string& mark, int64_t pos, double ratio, double width = 1) {
    Settings settings;
    settings.pos = pos;
    settings.markName = markName(mark);
    settings.height = ratio;
    settings.width = width;
    settings.cmds = {"xterm"};
    return settings;
  }

  std::vector<int32_t> types() const {
    std::vector<int32_t> out;
    for (const auto& r : fake.requests()) out.push_back(r.type);
    return out;
  }

  std::vector<std::string> commands() const { return fake.commands(); }

  int shrinkSends() const {
    int n = 0;
    for (const auto& c : commands()) n += c.ends_with("resize shrink height");
    return n;
  }
  int placementSends() const { return static_cast<int>(commands().size()) - shrinkSends(); }

  FakeI3 fake;
  std::unique_ptr<ipc::IPCSocket> socket;
};

std::string placement(const std::string& criterion, const std::string& geometry) {
  return criterion + ", \n\t\t\tresize set " + geometry + "px,\n\t\t\tmove scratchpad,\n\t\t\tscratchpad show";
}

// "W px H px,\n\t\t\tmove absolute position Xpx Y": the middle of the first command.
std::string geometry(const std::string& w, const std::string& h, const std::string& x, const std::string& y) {
  return w + " px " + h + " px,\n\t\t\tmove absolute position " + x + "px " + y;
}

// i3 reads a list of commands across line ends; sway ends the list at one,
// so there it stays on one line and floats the window first.
TEST(Placement, SendsTheCompositeCommandByteForByte) {
  const struct {
    WM wm;
    std::string command;
  } cases[] = {
      {WM::I3, "[con_mark=\"^i3swoop$\"], \n"
               "\t\t\tresize set 800 px 150 px,\n"
               "\t\t\tmove absolute position 0px 30px,\n"
               "\t\t\tmove scratchpad,\n"
               "\t\t\tscratchpad show"},
      {WM::Sway, "[con_mark=\"^i3swoop$\"], floating enable, resize set 800 px 150 px, "
                 "move absolute position 0px 30px, move scratchpad, scratchpad show"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameOf(c.wm));
    PlacementRun run({.wm = c.wm});
    run.position("", TOP, 0.25, 1, c.wm);
    EXPECT_THAT(run.commands(), ::testing::ElementsAre(c.command));
    // The window came out exactly as tall as asked: no shrink.
    EXPECT_EQ(run.types(), (std::vector<int32_t>{ipc::I3GetWorkspaces, ipc::I3Command, ipc::I3GetTree}));
  }
}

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
    PlacementRun run({.workspaces = c.workspaces, .windowHeight = 0});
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
      {"bottom, the least width", BOTTOM, 4.9e-324, kWorkspaces, geometry("0", "150", "400", "480")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run({.workspaces = c.workspaces, .windowHeight = 0});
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
    PlacementRun run({.workspaces = workspaces, .windowHeight = 0, .outputs = outputs(c.hdmiPrimary)});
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
    std::vector<int32_t> expected = {ipc::I3GetWorkspaces, ipc::I3Command, ipc::I3GetTree};
    if (c.shrinks) expected.push_back(ipc::I3Command);
    EXPECT_EQ(run.types(), expected);
    if (c.shrinks) {
      EXPECT_EQ(run.commands().back(), "[con_mark=\"^i3swoop$\"] resize shrink height");
    }
  }
}

TEST(Placement, SelectsExactlyTheMarkWhateverTheSuffixHolds) {
  const std::string suffix = R"(a"b\c, d; e(f)*.[g]{2}|^$?+)";
  PlacementRun run({.windowMark = "i3swoop" + suffix, .windowHeight = 151});
  run.position(suffix, TOP, 0.25);
  const std::string criterion =
      R"([con_mark="^i3swoopa\"b\\\\c, d; e\\(f\\)\\*\\.\\[g\\]\\{2\\}\\|\\^\\$\\?\\+$"])";
  EXPECT_THAT(run.commands(), ::testing::ElementsAre(placement(criterion, geometry("800", "150", "0", "30")),
                                                     criterion + " resize shrink height"));
}

struct RetryCase {
  const char* name;
  Script script;
  int placementSends;
  int shrinkSends;
};

TEST(Placement, ResendsEachCommandUntilAcceptedCountingAfresh) {
  const RetryCase cases[] = {
      {"accepted at once", {}, 1, 0},
      {"11 errors, then accepted", {.placementReplies = times(11, failure(kTilingError))}, 12, 0},
      {"refusals without an error text", {.placementReplies = times(5, failure(""))}, 6, 0},
      {"replies that do not decode", {.placementReplies = times(3, "not json")}, 4, 0},
      {"an error beside success at first", {.placementReplies = {R"([{"success":true,"error":"x"}])"}}, 1, 0},
      {"the shrink's count starts again",
       {.windowHeight = 151, .placementReplies = times(11, failure(kTilingError)),
        .shrinkReplies = times(11, failure("shrink refused"))},
       12, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run(c.script);
    run.position("", TOP, 0.25);
    EXPECT_EQ(run.placementSends(), c.placementSends);
    EXPECT_EQ(run.shrinkSends(), c.shrinkSends);
    EXPECT_EQ(run.types().back() == ipc::I3GetTree, c.shrinkSends == 0);
  }
}

struct StopCase {
  const char* name;
  Script script;
  int64_t pos;
  std::string message;  // what follows "panic: "
  int placementSends;
  int shrinkSends;
};

// The stops end the process, so each runs in a forked child, and the fake
// serves there; this process counts what it took in.
TEST(PlacementDeathTest, StopsTheRunOnlyWhereRetryingCannotHelp) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const std::string placementText = R"("[con_mark=\"^i3swoop$\"], \n\t\t\tresize set 800 px 150 px,)"
                                    R"(\n\t\t\tmove absolute position 0px 30px,\n\t\t\tmove scratchpad,)"
                                    R"(\n\t\t\tscratchpad show")";
  const StopCase cases[] = {
      {"an error on every send", {.placementReplies = times(99, failure(kTilingError))}, TOP, kTilingError, 12, 0},
      {"an error on the 12th send even beside success",
       {.placementReplies = [] {
          auto replies = times(11, failure(""));
          replies.push_back(R"([{"success":true,"error":"late"}])");
          return replies;
        }()},
       TOP, "late", 12, 0},
      {"refused without an error text every time", {.placementReplies = times(99, failure(""))}, TOP,
       "i3 did not accept the command after 12 attempts: " + placementText, 12, 0},
      {"the shrink fails every time", {.windowHeight = 151, .shrinkReplies = times(99, failure("shrink refused"))},
       TOP, "shrink refused", 1, 12},
      {"position code 4", {}, 4, "unsupported position", 0, 0},
      {"position code -1", {}, -1, "unsupported position", 0, 0},
      {"a workspace list that does not decode", {.workspaces = "[{"}, TOP, "", 0, 0},
      {"a tree that does not decode", {.treeReply = "{"}, TOP, "", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementRun run(c.script, FakeI3::Serving::InChild);
    EXPECT_EXIT(
        {
          run.fake.serve();
          run.connect();
          run.position("", c.pos, 0.25);
        },
        ::testing::ExitedWithCode(2), ::testing::StartsWith("panic: " + c.message));
    EXPECT_EQ(run.placementSends(), c.placementSends);
    EXPECT_EQ(run.shrinkSends(), c.shrinkSends);
  }
}

}  // namespace
