#include "testing/placement_run.h"

#include <map>
#include <memory>
#include <regex>
#include <stdexcept>

#include "mark.h"
#include "press.h"
#include "testing/desktop.h"
#include "window_manager.h"

namespace testing_i3 {

namespace {

// The tree after the placement: the window marked `mark`, if any, where the
// placement put it (`placed`), its frame `height` pixels tall when given,
// `titleBar` of them sway's title bar.
std::string treeWith(const PlacementScript& script, ipc::Rect placed) {
  if (!script.windowMark) return Desktop{.wm = script.wm}.treeJson();
  if (script.windowHeight) placed.Height = *script.windowHeight;
  return Desktop{.windows = {{.id = 6, .marks = {*script.windowMark}, .frame = placed, .titleBar = script.titleBar}},
                 .wm = script.wm}
      .treeJson();
}

// The rect that a placement command asks for.
std::optional<ipc::Rect> askedIn(const std::string& command) {
  static const std::regex asked(R"(resize set (\d+) px (\d+) px,\s*move absolute position (-?\d+)px (-?\d+)px)");
  std::smatch m;
  if (!std::regex_search(command, m, asked)) return std::nullopt;
  return ipc::Rect{std::stoll(m[3]), std::stoll(m[4]), std::stoll(m[1]), std::stoll(m[2])};
}

const WindowManager& windowManager(WM wm) { return wm == WM::I3 ? kI3 : kSway; }

}  // namespace

PlacementRun::PlacementRun(PlacementScript script, FakeI3::Serving serving) : fake(serving) {
  auto sends = std::make_shared<std::map<std::string, size_t>>();  // per command text
  auto placed = std::make_shared<ipc::Rect>();
  fake.onRequest([script, sends, placed](const Request& request) -> std::optional<std::string> {
    switch (request.type) {
      case ipc::I3GetWorkspaces: return ipc::encodeFrame(request.type, script.workspaces);
      case ipc::I3GetOutputs: return ipc::encodeFrame(request.type, script.outputs);
      case ipc::I3GetTree:
        return ipc::encodeFrame(request.type, script.treeReply.empty() ? treeWith(script, *placed) : script.treeReply);
      case ipc::I3Command: {
        size_t sent = (*sends)[request.payload]++;  // one connection, one server thread
        const auto& replies = request.payload.ends_with("resize shrink height") ? script.shrinkReplies
                                                                                : script.placementReplies;
        const bool refused = sent < replies.size() && replies[sent].find(R"("success":true)") == std::string::npos;
        if (auto asked = askedIn(request.payload); asked && !refused) *placed = *asked;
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
