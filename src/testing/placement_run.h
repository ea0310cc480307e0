// The placement of a launched window against a fake i3 that answers as a
// `PlacementScript` says, over a main connection of the test's own, for the
// tests of its commands, its geometry and its shrink.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plan.h"
#include "ipc/socket.h"
#include "settings.h"
#include "testing/fake_i3.h"
#include "testing/wm.h"

namespace testing_i3 {

// One workspace of GET_WORKSPACES's answer, on the output "screen".
inline std::string workspace(bool focused, int x, int y, int width, int height) {
  return R"({"num":1,"name":"1","visible":true,"focused":)" + std::string(focused ? "true" : "false") +
         R"(,"rect":{"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":)" +
         std::to_string(width) + R"(,"height":)" + std::to_string(height) + R"(},"output":"screen"})";
}

inline const std::string kWorkspaces = "[" + workspace(true, 0, 30, 800, 600) + "]";

// How the fake answers the placement's requests. The window lands where the
// placement asks, as tall as `windowHeight` says.
struct PlacementScript {
  std::string workspaces = kWorkspaces;
  std::optional<std::string> windowMark = "i3swoop";  // none: the window is gone from the tree
  std::optional<int64_t> windowHeight{};  // of its frame, once placed; none: as tall as asked
  std::vector<std::string> placementReplies{};  // to the first sends of the first command; then success
  std::vector<std::string> shrinkReplies{};
  std::string treeReply{};  // sent instead of the tree when set
  WM wm = WM::I3;
  int64_t titleBar = 0;
  std::string outputs = "[]";  // what GET_OUTPUTS answers
};

// A main connection to a fresh fake i3 that follows a PlacementScript. A
// fake that serves in a death test's child is connected to there.
struct PlacementRun {
  explicit PlacementRun(PlacementScript script, FakeI3::Serving serving = FakeI3::Serving::Here);

  void connect();

  Dock position(const std::string& mark, int64_t pos, double ratio, double width = 1, WM wm = WM::I3);
  Dock position(const Settings& settings, WM wm = WM::I3);

  static Settings settingsOf(const std::string& mark, int64_t pos, double ratio, double width = 1);

  std::vector<int32_t> types() const;
  std::vector<std::string> commands() const { return fake.commands(); }
  int shrinkSends() const;
  int placementSends() const { return static_cast<int>(commands().size()) - shrinkSends(); }

  FakeI3 fake;
  std::unique_ptr<ipc::IPCSocket> socket;
};

// The first command of a placement on i3: the window selected by
// `criterion`, given `geometry`, moved to the scratchpad and shown.
inline std::string placement(const std::string& criterion, const std::string& geometry) {
  return criterion + ", \n\t\t\tresize set " + geometry + "px,\n\t\t\tmove scratchpad,\n\t\t\tscratchpad show";
}

// "W px H px,\n\t\t\tmove absolute position Xpx Y": the middle of the first command.
inline std::string geometry(const std::string& w, const std::string& h, const std::string& x, const std::string& y) {
  return w + " px " + h + " px,\n\t\t\tmove absolute position " + x + "px " + y;
}

}  // namespace testing_i3
