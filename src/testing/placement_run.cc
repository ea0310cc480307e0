#include "testing/placement_run.h"

#include <map>
#include <stdexcept>

#include "mark.h"
#include "press.h"
#include "testing/desktop.h"
#include "window_manager.h"

namespace testing_i3 {

namespace {

// The tree after the placement: the window marked `mark`, if any, floating
// in the scratchpad, its frame `height` pixels tall, `titleBar` of them
// sway's title bar.
std::string treeWith(const std::optional<std::string>& mark, int64_t height, WM wm, int64_t titleBar) {
  if (!mark) return Desktop{.wm = wm}.treeJson();
  return Desktop{.windows = {{.id = 6, .marks = {*mark}, .frame = {0, 30, 800, height}, .titleBar = titleBar}}, .wm = wm}
      .treeJson();
}

const WindowManager& windowManager(WM wm) { return wm == WM::I3 ? kI3 : kSway; }

}  // namespace

PlacementRun::PlacementRun(PlacementScript script, FakeI3::Serving serving) : fake(serving) {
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

void PlacementRun::connect() {
  auto connected = ipc::GetIPCSocket();
  if (!connected) throw std::runtime_error(connected.error().text);
  socket = std::move(*connected);
}

Dock PlacementRun::position(const std::string& mark, int64_t pos, double ratio, double width, WM wm) {
  return position(settingsOf(mark, pos, ratio, width), wm);
}

Dock PlacementRun::position(const Settings& settings, WM wm) {
  Turns alone("", nullptr);  // no folder: no turns to take
  Turn none;
  Press press{con{socket.get()}, settings, windowManager(wm), alone, none};
  return ::position(press);
}

Settings PlacementRun::settingsOf(const std::string& mark, int64_t pos, double ratio, double width) {
  Settings settings;
  settings.pos = pos;
  settings.markName = markName(mark);
  settings.height = ratio;
  settings.width = width;
  settings.cmds = {"xterm"};
  return settings;
}

std::vector<int32_t> PlacementRun::types() const {
  std::vector<int32_t> out;
  for (const auto& r : fake.requests()) out.push_back(r.type);
  return out;
}

int PlacementRun::shrinkSends() const {
  int n = 0;
  for (const auto& c : commands()) n += c.ends_with("resize shrink height");
  return n;
}

}  // namespace testing_i3
