#include "testing/desktop.h"

#include <stdexcept>

namespace testing_i3 {

namespace {

struct Space {
  int64_t id;
  std::string name;
  ipc::Rect rect;
  std::string output;
};

// The workspaces in the order of the tree, __i3_scratch first.
const Space kSpaces[] = {
    {9012, "__i3_scratch", {0, 0, 0, 0}, "__i3"},
    {9022, "1", {0, 0, 1280, 800}, "fake-0"},
    {9024, "3", {0, 0, 1280, 800}, "fake-0"},
    {9032, "2", {1280, 0, 800, 600}, "fake-1"},
};

struct Screen {
  int64_t id;
  std::string name;
  ipc::Rect rect;
  std::string shows;  // its visible workspace
};

const Screen kScreens[] = {
    {9010, "__i3", {0, 0, 2080, 800}, "__i3_scratch"},
    {9020, "fake-0", {0, 0, 1280, 800}, "1"},
    {9030, "fake-1", {1280, 0, 800, 600}, "2"},
};

std::string boolJson(bool value) { return value ? "true" : "false"; }

std::string marksJson(const std::vector<std::string>& marks) {
  std::string out;
  for (const auto& m : marks) out += (out.empty() ? "" : ",") + jsonString(m);
  return "[" + out + "]";
}

bool anyFocused(const Desktop& desktop) {
  for (const Win& w : desktop.windows) {
    if (w.focused) return true;
  }
  return false;
}

// A window's X properties, where it has any.
std::string properties(const Win& w) {
  if (w.windowClass.empty() && w.instance.empty() && w.transientFor == 0) return "";
  return R"(,"window_properties":{"class":)" + jsonString(w.windowClass) + R"(,"instance":)" +
         jsonString(w.instance) + R"(,"title":"t","transient_for":)" +
         (w.transientFor == 0 ? "null" : std::to_string(w.transientFor)) + "}";
}

std::string window(const Desktop& desktop, const Win& w);

// The containers inside `w`'s own.
std::string inside(const Desktop& desktop, const Win& w) {
  std::string nodes;
  for (const Win& child : desktop.windows) {
    if (child.in != w.id) continue;
    if (!nodes.empty()) nodes += ",";
    nodes += window(desktop, child);
  }
  return nodes;
}

// On i3 a window's rect is its frame. A hidden scratchpad window's floating
// container is moved far off; the window's own rect keeps its last place.
std::string i3Window(const Desktop& desktop, const Win& w) {
  std::string node = R"({"id":)" + std::to_string(w.id) + R"(,"type":"con","window":)" + std::to_string(w.xid()) +
                     R"(,"scratchpad_state":"none","floating":)" + (w.tiled ? R"("auto_off")" : R"("user_on")") +
                     R"(,"focused":)" + boolJson(w.focused) + R"(,"marks":)" + marksJson(w.marks) + R"(,"rect":)" + rectJson(w.frame) + properties(w) +
                     R"(,"nodes":[)" + inside(desktop, w) + R"(],"floating_nodes":[]})";
  if (w.tiled || w.in != 0) return node;
  ipc::Rect box = w.frame;
  if (w.workspace == "__i3_scratch") box.X += 3000;
  return R"({"id":)" + std::to_string(w.id + 1000) + R"(,"type":"floating_con","scratchpad_state":)" +
         jsonString(w.scratchpadState) + R"(,"focused":false,"marks":[],"rect":)" + rectJson(box) +
         R"(,"nodes":[)" + node + R"(],"floating_nodes":[]})";
}

// sway's floating window is the floating container, with no scratchpad
// state; shown, its rect leaves out the title bar, whose height deco_rect
// holds. A Wayland window has no X id and names its app id.
std::string swayWindow(const Desktop& desktop, const Win& w) {
  const int64_t title = w.workspace == "__i3_scratch" ? 0 : w.titleBar;
  const ipc::Rect content{w.frame.X, w.frame.Y + title, w.frame.Width, w.frame.Height - title};
  std::string client = w.shell == "xwayland"
                           ? R"(,"window":)" + std::to_string(w.xid()) + properties(w)
                           : R"(,"window":null,"app_id":)" + jsonString(w.windowClass.empty() ? "foot" : w.windowClass);
  return R"({"id":)" + std::to_string(w.id) + R"(,"type":)" + (w.tiled || w.in != 0 ? R"("con")" : R"("floating_con")") +
         R"(,"shell":)" + jsonString(w.shell) + client + R"(,"pid":)" + std::to_string(w.pid) + R"(,"focused":)" +
         boolJson(w.focused) + R"(,"marks":)" + marksJson(w.marks) + R"(,"rect":)" + rectJson(content) + R"(,"deco_rect":)" +
         rectJson({0, 0, w.frame.Width, title}) + R"(,"nodes":[)" + inside(desktop, w) + R"(],"floating_nodes":[]})";
}

std::string window(const Desktop& desktop, const Win& w) {
  return desktop.wm == WM::Sway ? swayWindow(desktop, w) : i3Window(desktop, w);
}

}  // namespace

std::string Desktop::focusedWorkspace() const {
  for (const Win& w : windows) {
    if (w.focused) return w.workspace;
  }
  return focus;
}

std::string Desktop::treeJson() const {
  const bool workspaceFocused = !anyFocused(*this);
  auto workspace = [&](const Space& space) {
    std::string tiled, floating;
    for (const Win& w : windows) {
      if (w.workspace != space.name || w.in != 0) continue;
      std::string& list = w.tiled ? tiled : floating;
      if (!list.empty()) list += ",";
      list += window(*this, w);
    }
    return R"({"id":)" + std::to_string(space.id) + R"(,"type":"workspace","name":)" + jsonString(space.name) +
           R"(,"focused":)" + boolJson(workspaceFocused && focus == space.name) + R"(,"marks":[],"rect":)" +
           rectJson(space.rect) + R"(,"nodes":[)" + tiled + R"(],"floating_nodes":[)" + floating + "]}";
  };
  std::string outputs;
  for (const Screen& screen : kScreens) {
    std::string spaces;
    for (const Space& space : kSpaces) {
      if (space.output == screen.name) spaces += (spaces.empty() ? "" : ",") + workspace(space);
    }
    if (!outputs.empty()) outputs += ",";
    outputs += R"({"id":)" + std::to_string(screen.id) + R"(,"type":"output","name":)" + jsonString(screen.name) +
               (screen.name == "__i3" ? "" : outputFields(wm)) + R"(,"focused":false,"marks":[],"rect":)" +
               rectJson(screen.rect) + R"(,"floating_nodes":[],"nodes":[{"id":)" + std::to_string(screen.id + 1) +
               R"(,"type":"con","name":"content","focused":false,"marks":[],"rect":)" + rectJson(screen.rect) +
               R"(,"floating_nodes":[],"nodes":[)" + spaces + "]}]}";
  }
  return R"({"id":1,"type":"root","name":"root","focused":false,"marks":[],"rect":)" +
         rectJson({0, 0, 2080, 800}) + R"(,"floating_nodes":[],"nodes":[)" + outputs + "]}";
}

std::vector<ipc::Workspace> Desktop::workspaces() const {
  const std::string focused = focusedWorkspace();
  std::vector<ipc::Workspace> list;
  for (const Space& space : kSpaces) {
    if (space.name == "__i3_scratch") continue;
    list.push_back({.Num = std::stoll(space.name), .Name = space.name, .Visible = space.name != "3",
                    .Focused = space.name == focused, .Rect = space.rect, .Output = space.output});
  }
  return list;
}

std::string Desktop::workspacesJson() const {
  std::string list;
  for (const ipc::Workspace& w : workspaces()) {
    if (!list.empty()) list += ",";
    list += R"({"num":)" + std::to_string(w.Num) + R"(,"name":)" + jsonString(w.Name) + R"(,"visible":)" +
            boolJson(w.Visible) + R"(,"focused":)" + boolJson(w.Focused) + R"(,"urgent":false,"output":)" +
            jsonString(w.Output) + R"(,"rect":)" + rectJson(w.Rect) + "}";
  }
  return "[" + list + "]";
}

std::vector<ipc::Output> Desktop::outputs() const {
  std::vector<ipc::Output> list;
  for (const Screen& screen : kScreens) {
    if (screen.name == "__i3") continue;
    list.push_back({.Name = screen.name, .Active = true, .Primary = screen.name == primary, .Rect = screen.rect,
                    .CurrentWorkspace = screen.shows});
    if (unplugged && screen.name == "fake-0") list.push_back({.Name = "HDMI-2", .Rect = {}, .CurrentWorkspace = ""});
  }
  return list;
}

std::string Desktop::outputsJson() const {
  std::string list;
  for (const ipc::Output& o : outputs()) {
    if (!list.empty()) list += ",";
    list += R"({"name":)" + jsonString(o.Name) + R"(,"active":)" + boolJson(o.Active) + R"(,"primary":)" +
            boolJson(o.Primary) + R"(,"rect":)" + rectJson(o.Rect) + R"(,"current_workspace":)" +
            (o.Active ? jsonString(o.CurrentWorkspace) : "null") + "}";
  }
  return "[" + list + "]";
}

std::unique_ptr<ipc::I3Node> Desktop::tree() const {
  const std::string json = treeJson();
  auto root = std::make_unique<ipc::I3Node>();
  if (!ipc::decodeNode(json, *root)) throw std::runtime_error("a desktop that does not decode: " + json);
  ipc::parseTree(*root);
  return root;
}

}  // namespace testing_i3
