// Layout trees as JSON, as i3 4.22 or sway 1.7 describes them, for the tests
// of the toggle, the placement, the watcher and the faults.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/wm.h"

// A JSON string; escapes only what the tests put in marks.
inline std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

inline std::string rectJson(int64_t x, int64_t y, int64_t width, int64_t height) {
  return R"({"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(,"width":)" + std::to_string(width) +
         R"(,"height":)" + std::to_string(height) + "}";
}

inline std::string marksJson(const std::vector<std::string>& marks) {
  std::string out;
  for (const auto& m : marks) out += (out.empty() ? "" : ",") + jsonString(m);
  return "[" + out + "]";
}

// i3's "window_properties" with an X class and instance; none when both are
// empty.
inline std::string windowProperties(std::string_view windowClass, std::string_view instance) {
  if (windowClass.empty() && instance.empty()) return "";
  return R"(,"window_properties":{"class":)" + jsonString(windowClass) + R"(,"instance":)" + jsonString(instance) +
         R"(,"title":"t","transient_for":null})";
}

// How sway gives a window's place: its rect leaves out the title bar, whose
// height deco_rect holds.
inline std::string swayRects(int64_t x, int64_t y, int64_t width, int64_t height, int64_t titleBar) {
  return R"(,"rect":)" + rectJson(x, y + titleBar, width, height - titleBar) + R"(,"deco_rect":)" +
         rectJson(0, 0, width, titleBar);
}

struct TestWindow {
  int64_t id;
  std::vector<std::string> marks{};
  int64_t height = 100;   // of its frame, title bar included
  bool floating = false;  // in a floating_con, as i3 keeps a scratchpad window
  std::string windowClass{};
  std::string instance{};
  bool focused = false;
  int64_t width = 800;
  int64_t titleBar = 0;   // sway's: what its rect leaves out
};

// A root, an output and workspace "1" holding `windows`: the tiled ones as
// its children, each floating one in a floating_con of its own (on sway the
// window is the floating_con, a Wayland window with no X id, whose app id is
// its class).
inline std::string treeJson(const std::vector<TestWindow>& windows, testing_i3::WM wm = testing_i3::WM::I3) {
  std::string tiled, floating;
  for (const auto& w : windows) {
    std::string& list = w.floating ? floating : tiled;
    if (!list.empty()) list += ",";
    std::string head = R"({"id":)" + std::to_string(w.id) + R"(,"marks":)" + marksJson(w.marks) +
                       (w.focused ? R"(,"focused":true)" : "");
    if (wm == testing_i3::WM::Sway) {
      list += head + R"(,"type":)" + (w.floating ? R"("floating_con")" : R"("con")") + R"(,"window":null)" +
              testing_i3::swayWindowFields("xdg_shell", w.windowClass.empty() ? "foot" : w.windowClass) +
              swayRects(0, 0, w.width, w.height, w.titleBar) +
              R"(,"nodes":[],"floating_nodes":[]})";
      continue;
    }
    std::string rect = rectJson(0, 0, w.width, w.height);
    std::string node = head + R"(,"type":"con","window":1,"rect":)" + rect +
                       windowProperties(w.windowClass, w.instance) + R"(,"nodes":[],"floating_nodes":[]})";
    list += w.floating ? R"({"id":)" + std::to_string(w.id + 1000) + R"(,"type":"floating_con","rect":)" + rect +
                             R"(,"marks":[],"nodes":[)" + node + "]}"
                       : node;
  }
  return R"({"id":1,"type":"root","marks":[],"nodes":[{"id":2,"type":"output","name":"screen")" +
         testing_i3::outputFields(wm) + R"(,"marks":[],"nodes":[)"
         R"({"id":3,"type":"workspace","name":"1","marks":[],"nodes":[)" +
         tiled + R"(],"floating_nodes":[)" + floating + "]}]}]}";
}

// An output, with its content container holding `workspaces`; i3's own
// "__i3" has no fields of sway's.
inline std::string outputJson(int64_t id, const std::string& name, const std::string& area,
                              const std::string& workspaces, testing_i3::WM wm = testing_i3::WM::I3) {
  return R"({"id":)" + std::to_string(id) + R"(,"type":"output","name":)" + jsonString(name) +
         (name == "__i3" ? "" : testing_i3::outputFields(wm)) + R"(,"focused":false,"marks":[],"rect":)" + area +
         R"(,"floating_nodes":[],"nodes":[)" + R"({"id":)" + std::to_string(id + 1) +
         R"(,"type":"con","name":"content","focused":false,"marks":[],)" + R"("rect":)" + area +
         R"(,"floating_nodes":[],"nodes":[)" + workspaces + "]}]}";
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
  testing_i3::WM wm = testing_i3::WM::I3;
  bool focused = false;  // the window has the focus
};

// `focused` names the workspace that holds the focus ("" for none).
inline std::string desktopJson(const DesktopWindow& window, const std::string& focused) {
  const std::string marks = marksJson(window.marks);
  std::string node = R"({"id":40,"type":"con","window":6291468,"scratchpad_state":"none","floating":)" +
                     std::string(window.scratchpadState.empty() ? R"("auto_off")" : R"("user_on")") +
                     R"(,"focused":)" + (window.focused ? "true" : "false") + R"(,"marks":)" + marks + R"(,"rect":)" +
                     rectJson(window.x, window.y, window.width, window.height) +
                     windowProperties(window.windowClass, window.instance) + R"(,"nodes":[],"floating_nodes":[]})";
  // A hidden window's floating container is moved far off; its own rect keeps
  // the place it was last shown at.
  std::string box = R"({"id":41,"type":"floating_con","scratchpad_state":)" + jsonString(window.scratchpadState) +
                    R"(,"focused":false,"marks":[],"rect":)" +
                    rectJson(window.x + 3000, window.y, window.width, window.height) + R"(,"nodes":[)" + node +
                    R"(],"floating_nodes":[]})";
  if (window.wm == testing_i3::WM::Sway) {
    const int64_t title = window.workspace == "__i3_scratch" ? 0 : 25;
    box = R"({"id":41,"type":"floating_con")" + testing_i3::swayWindowFields() + R"(,"window":null,"focused":)" +
          std::string(window.focused ? "true" : "false") + R"(,"marks":)" + marks +
          swayRects(window.x, window.y, window.width, window.height, title) + R"(,"nodes":[],"floating_nodes":[]})";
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
    return outputJson(id, name, area, workspaces, window.wm);
  };
  return R"({"id":1,"type":"root","name":"root","focused":false,"marks":[],"rect":)" + rectJson(0, 0, 2080, 800) +
         R"(,"floating_nodes":[],"nodes":[)" +
         output(10, "__i3", rectJson(0, 0, 2080, 800), workspace(12, "__i3_scratch", rectJson(0, 0, 0, 0))) + "," +
         output(20, "fake-0", rectJson(0, 0, 1280, 800), workspace(22, "1", rectJson(0, 0, 1280, 800))) + "," +
         output(30, "fake-1", rectJson(1280, 0, 800, 600), workspace(32, "2", rectJson(1280, 0, 800, 600))) + "]}";
}

// A desktop for the watcher's look at the focus: workspace "1" with a tiled
// window (container 10) and a floating dialog (container 30), an empty
// workspace "5", and the drop-down marked "i3swoop" (container 21) on
// workspace `dropOn`.
// On i3 the drop-down (X window 200) is in the floating container 20, with
// a split of its own holding container 22 (X window 201); the tiled window
// is X window 100, and the dialog (X window 300, in floating container 31)
// is transient for `dialogOwner`.
// On sway every window carries its client's pid: the drop-down is a
// floating Wayland window of process 5, the tiled window its second window,
// and the dialog a floating window of process `dialogPid`, speaking
// `dialogShell`; through Xwayland it is transient for `dialogOwner`.
struct FocusDesktop {
  int64_t focused;  // the node with the focus (0: none)
  std::string dropOn;
  int64_t dialogOwner = 0;
  int64_t dialogPid = 6;
  std::string dialogShell = "xdg_shell";
};

inline std::string focusDesktopJson(testing_i3::WM wm, const FocusDesktop& d) {
  const bool sway = wm == testing_i3::WM::Sway;
  auto node = [&](int64_t id, const std::string& type, const std::string& rest) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":")" + type + R"(","focused":)" +
           (id == d.focused ? "true" : "false") + rest + "}";
  };
  auto ofProcess = [](int64_t pid, const std::string& shell) {
    return R"(,"pid":)" + std::to_string(pid) + testing_i3::swayWindowFields(shell);
  };
  std::string owner = d.dialogOwner == 0 ? "null" : std::to_string(d.dialogOwner);
  std::string dialogX = R"(,"window":300,"window_properties":{"transient_for":)" + owner + "}";
  std::string drop, tiled, dialog;
  if (sway) {
    drop = node(21, "floating_con", ofProcess(5, "xdg_shell") + R"(,"window":null,"marks":["i3swoop"])");
    tiled = node(10, "con", ofProcess(5, "xdg_shell") + R"(,"window":null)");
    dialog = node(30, "floating_con", ofProcess(d.dialogPid, d.dialogShell) +
                                          (d.dialogShell == "xwayland" ? dialogX : R"(,"window":null)"));
  } else {
    drop = node(20, "floating_con", R"(,"scratchpad_state":"changed","nodes":[)" +
                                        node(21, "con", R"(,"window":200,"marks":["i3swoop"],"nodes":[)" +
                                                            node(22, "con", R"(,"window":201)") + "]") +
                                        "]");
    tiled = node(10, "con", R"(,"window":100)");
    dialog = node(31, "floating_con", R"(,"nodes":[)" + node(30, "con", dialogX) + "]");
  }
  auto workspace = [&](int64_t id, const std::string& name, std::string floating) {
    if (name == d.dropOn) floating += (floating.empty() ? "" : ",") + drop;
    return node(id, "workspace", R"(,"name":")" + name + R"(","nodes":[)" + (name == "1" ? tiled : "") +
                                     R"(],"floating_nodes":[)" + floating + "]");
  };
  return node(1, "root", R"(,"nodes":[)" +
                             node(2, "output", testing_i3::outputFields(wm) + R"(,"nodes":[)" +
                                                   workspace(3, "1", dialog) + "," + workspace(5, "5", "") + "]") +
                             "," + node(6, "output", R"(,"nodes":[)" + workspace(7, "__i3_scratch", "") + "]") +
                             "]");
}

// A desktop of drop-downs as i3 4.22 describes it: workspaces "1" (1280x800
// at 0,0) and "3" on output fake-0, where "1" is shown, "2" (800x600 at
// 1280,0) on fake-1, and "__i3_scratch". Each window is a floating one in a
// scratchpad container, or a tiled one on its workspace; the focus is on the
// window whose `focused` is set.
struct DropDownWindow {
  int64_t id;
  std::vector<std::string> marks;
  std::string workspace;  // "1", "2", "3" or "__i3_scratch"
  int64_t x = 0, y = 0, width = 1280, height = 200;
  bool focused = false;
  bool tiled = false;
};

inline std::string dropDownsJson(const std::vector<DropDownWindow>& windows) {
  const auto rect = rectJson;
  const auto output = [](int64_t id, const std::string& name, const std::string& area, const std::string& workspaces) {
    return outputJson(id, name, area, workspaces);
  };
  auto workspace = [&](int64_t id, const std::string& name, const std::string& area) {
    std::string tiled, floating;
    for (const DropDownWindow& w : windows) {
      if (w.workspace != name) continue;
      std::string node = R"({"id":)" + std::to_string(w.id) + R"(,"type":"con","window":)" + std::to_string(w.id + 100) +
                         R"(,"focused":)" + (w.focused ? "true" : "false") + R"(,"marks":)" + marksJson(w.marks) +
                         R"(,"rect":)" + rect(w.x, w.y, w.width, w.height) + windowProperties("XTerm", "xterm") +
                         R"(,"nodes":[],"floating_nodes":[]})";
      std::string& list = w.tiled ? tiled : floating;
      if (!list.empty()) list += ",";
      list += w.tiled ? node
                      : R"({"id":)" + std::to_string(w.id + 1000) + R"(,"type":"floating_con","scratchpad_state":"changed",)"
                        R"("focused":false,"marks":[],"rect":)" + rect(w.x, w.y, w.width, w.height) +
                        R"(,"nodes":[)" + node + R"(],"floating_nodes":[]})";
    }
    return R"({"id":)" + std::to_string(id) + R"(,"type":"workspace","name":)" + jsonString(name) +
           R"(,"focused":false,"marks":[],"rect":)" + area + R"(,"nodes":[)" + tiled + R"(],"floating_nodes":[)" +
           floating + "]}";
  };
  return R"({"id":1,"type":"root","name":"root","focused":false,"marks":[],"rect":)" + rect(0, 0, 2080, 800) +
         R"(,"floating_nodes":[],"nodes":[)" +
         output(10, "__i3", rect(0, 0, 2080, 800), workspace(12, "__i3_scratch", rect(0, 0, 0, 0))) + "," +
         output(20, "fake-0", rect(0, 0, 1280, 800),
                workspace(22, "1", rect(0, 0, 1280, 800)) + "," + workspace(24, "3", rect(0, 0, 1280, 800))) +
         "," + output(30, "fake-1", rect(1280, 0, 800, 600), workspace(32, "2", rect(1280, 0, 800, 600))) + "]}";
}

// GET_OUTPUTS of that desktop: fake-1 is the primary one.
inline const char* kDropDownsOutputs =
    R"([{"name":"fake-0","active":true,"primary":false,"current_workspace":"1",)"
    R"("rect":{"x":0,"y":0,"width":1280,"height":800}},)"
    R"({"name":"fake-1","active":true,"primary":true,"current_workspace":"2",)"
    R"("rect":{"x":1280,"y":0,"width":800,"height":600}}])";

// GET_WORKSPACES of that desktop, with the focus on workspace "1".
inline const char* kDropDownsWorkspaces =
    R"([{"num":1,"name":"1","visible":true,"focused":true,"urgent":false,"output":"fake-0",)"
    R"("rect":{"x":0,"y":0,"width":1280,"height":800}},)"
    R"({"num":3,"name":"3","visible":false,"focused":false,"urgent":false,"output":"fake-0",)"
    R"("rect":{"x":0,"y":0,"width":1280,"height":800}},)"
    R"({"num":2,"name":"2","visible":true,"focused":false,"urgent":false,"output":"fake-1",)"
    R"("rect":{"x":1280,"y":0,"width":800,"height":600}}])";
