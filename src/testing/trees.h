// i3 layout trees as JSON, for the tests of the toggle, the placement and
// the faults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A JSON string; escapes only what the tests put in marks.
inline std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// i3's "window_properties" with an X class and instance; none when both are
// empty.
inline std::string windowProperties(std::string_view windowClass, std::string_view instance) {
  if (windowClass.empty() && instance.empty()) return "";
  return R"(,"window_properties":{"class":)" + jsonString(windowClass) + R"(,"instance":)" + jsonString(instance) +
         R"(,"title":"t","transient_for":null})";
}

struct TestWindow {
  int64_t id;
  std::vector<std::string> marks{};
  int64_t height = 100;
  bool floating = false;  // in a floating_con, as i3 keeps a scratchpad window
  std::string windowClass{};
  std::string instance{};
  bool focused = false;
  int64_t width = 800;
};

// A root, an output and workspace "1" holding `windows`: the tiled ones as
// its children, each floating one in a floating_con of its own.
inline std::string treeJson(const std::vector<TestWindow>& windows) {
  std::string tiled, floating;
  for (const auto& w : windows) {
    std::string marks;
    for (const auto& m : w.marks) marks += (marks.empty() ? "" : ",") + jsonString(m);
    std::string rect = R"({"x":0,"y":0,"width":)" + std::to_string(w.width) + R"(,"height":)" +
                       std::to_string(w.height) + "}";
    std::string node = R"({"id":)" + std::to_string(w.id) + R"(,"type":"con","window":1,"marks":[)" + marks +
                       R"(],"rect":)" + rect + (w.focused ? R"(,"focused":true)" : "") +
                       windowProperties(w.windowClass, w.instance) + R"(,"nodes":[],"floating_nodes":[]})";
    std::string& list = w.floating ? floating : tiled;
    if (!list.empty()) list += ",";
    list += w.floating ? R"({"id":)" + std::to_string(w.id + 1000) + R"(,"type":"floating_con","rect":)" + rect +
                             R"(,"marks":[],"nodes":[)" + node + "]}"
                       : node;
  }
  return R"({"id":1,"type":"root","marks":[],"nodes":[{"id":2,"type":"output","name":"screen","marks":[],"nodes":[)"
         R"({"id":3,"type":"workspace","name":"1","marks":[],"nodes":[)" +
         tiled + R"(],"floating_nodes":[)" + floating + "]}]}]}";
}

// A desktop as i3 4.22 describes two outputs side by side: workspace "1"
// (1280x800 at 0,0) and workspace "2" (800x600 at 1280,0), and i3's own
// "__i3_scratch", which holds the hidden scratchpad windows.
struct DesktopWindow {
  std::vector<std::string> marks{};
  std::string workspace{};  // "1", "2" or "__i3_scratch"
  int64_t x = 0, y = 0, width = 0, height = 0;
  // Of the floating container around it; "" for a tiled window.
  std::string scratchpadState = "changed";
  std::string windowClass{};
  std::string instance{};
  // As sway reports it: the window is the floating container, with no
  // scratchpad state, and shown its rect leaves out a 25 px title bar.
  bool sway = false;
  bool focused = false;  // the window has the focus
};

// `focused` names the workspace that holds the focus ("" for none).
inline std::string desktopJson(const DesktopWindow& window, const std::string& focused) {
  auto rect = [](int64_t x, int64_t y, int64_t w, int64_t h) {
    return R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":)" + std::to_string(w) +
           R"(,"height":)" + std::to_string(h) + "}";
  };
  std::string marks;
  for (const auto& m : window.marks) marks += (marks.empty() ? "" : ",") + jsonString(m);
  std::string node = R"({"id":40,"type":"con","window":6291468,"scratchpad_state":"none","floating":)" +
                     std::string(window.scratchpadState.empty() ? R"("auto_off")" : R"("user_on")") +
                     R"(,"focused":)" + (window.focused ? "true" : "false") + R"(,"marks":[)" + marks + R"(],"rect":)" +
                     rect(window.x, window.y, window.width, window.height) +
                     windowProperties(window.windowClass, window.instance) + R"(,"nodes":[],"floating_nodes":[]})";
  // A hidden window's floating container is moved far off; its own rect keeps
  // the place it was last shown at.
  std::string box = R"({"id":41,"type":"floating_con","scratchpad_state":)" + jsonString(window.scratchpadState) +
                    R"(,"focused":false,"marks":[],"rect":)" +
                    rect(window.x + 3000, window.y, window.width, window.height) + R"(,"nodes":[)" + node +
                    R"(],"floating_nodes":[]})";
  if (window.sway) {
    const int64_t title = window.workspace == "__i3_scratch" ? 0 : 25;
    box = R"({"id":41,"type":"floating_con","shell":"xdg_shell","app_id":"foot","window":null,"focused":)" +
          std::string(window.focused ? "true" : "false") + R"(,"marks":[)" + marks + R"(],"rect":)" + rect(window.x, window.y + title, window.width, window.height - title) +
          R"(,"deco_rect":)" + rect(0, 0, window.width, title) + R"(,"nodes":[],"floating_nodes":[]})";
  }
  auto workspace = [&](int64_t id, const std::string& name, const std::string& area) {
    bool holds = window.workspace == name;
    bool tiled = window.scratchpadState.empty();
    return R"({"id":)" + std::to_string(id) + R"(,"type":"workspace","name":)" + jsonString(name) +
           R"(,"scratchpad_state":"none","focused":)" + (focused == name ? "true" : "false") +
           R"(,"marks":[],"rect":)" + area + R"(,"nodes":[)" + (holds && tiled ? node : "") +
           R"(],"floating_nodes":[)" + (holds && !tiled ? box : "") + "]}";
  };
  auto output = [&](int64_t id, const std::string& name, const std::string& area, const std::string& workspaces) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"output","name":)" + jsonString(name) +
           R"(,"focused":false,"marks":[],"rect":)" + area + R"(,"floating_nodes":[],"nodes":[)" +
           R"({"id":)" + std::to_string(id + 1) + R"(,"type":"con","name":"content","focused":false,"marks":[],)" +
           R"("rect":)" + area + R"(,"floating_nodes":[],"nodes":[)" + workspaces + "]}]}";
  };
  return R"({"id":1,"type":"root","name":"root","focused":false,"marks":[],"rect":)" + rect(0, 0, 2080, 800) +
         R"(,"floating_nodes":[],"nodes":[)" +
         output(10, "__i3", rect(0, 0, 2080, 800), workspace(12, "__i3_scratch", rect(0, 0, 0, 0))) + "," +
         output(20, "fake-0", rect(0, 0, 1280, 800), workspace(22, "1", rect(0, 0, 1280, 800))) + "," +
         output(30, "fake-1", rect(1280, 0, 800, 600), workspace(32, "2", rect(1280, 0, 800, 600))) + "]}";
}
