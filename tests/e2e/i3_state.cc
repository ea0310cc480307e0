#include "i3_state.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace e2e {

namespace {

using simdjson::dom::element;

// A missing or non-integer member makes value() throw simdjson_error, so a malformed rectangle
// ends the decoding instead of passing as zeros.
Rect rectOf(element e) {
  return Rect{e["x"].get_int64().value(), e["y"].get_int64().value(), e["width"].get_int64().value(),
              e["height"].get_int64().value()};
}

// A missing key, a null and a non-string value all come back as "", so optional fields need no
// check by the caller.
std::string text(element e, const char* key) {
  std::string_view s;
  if (e[key].get(s) != simdjson::SUCCESS) return "";
  return std::string(s);
}

// A view, as sway calls a window: the node itself, floating or tiled (i3
// wraps a floating window in a container of its own), X or Wayland.
std::vector<std::string> marksOf(element node) {
  std::vector<std::string> marks;
  for (element m : node["marks"].get_array()) marks.emplace_back(std::string_view(m.get_string().value()));
  return marks;
}

void collectSwayView(element node, const std::string& workspace, std::vector<Window>& out) {
  Window w;
  w.id = node["id"].get_int64().value();
  if (node["window"].get(w.xid) != simdjson::SUCCESS) w.xid = 0;  // null: a Wayland view
  w.focused = node["focused"].get_bool().value();
  w.appId = text(node, "app_id");
  element properties;
  // Without this object the class and instance stay empty, and the view is still recorded.
  if (node["window_properties"].get(properties) == simdjson::SUCCESS) {
    w.windowClass = text(properties, "class");
    w.instance = text(properties, "instance");
  }
  w.marks = marksOf(node);
  // sway's rect leaves out the title bar (deco_rect, placed relative to the
  // workspace; only its height counts) where i3's takes it in. Hidden in the
  // scratchpad a view has no title bar, and the rect is the whole frame.
  w.rect = rectOf(node["rect"]);
  // With a 20 px title, a rect at y 20 and 180 high becomes y 0 and 200 high: the bottom edge
  // stays put.
  const int64_t title = node["deco_rect"]["height"].get_int64().value();
  w.rect.y -= title;
  w.rect.height += title;
  w.floating = text(node, "type") == "floating_con" ? "user_on" : "auto_off";
  w.workspace = workspace;
  out.push_back(std::move(w));
}

void collect(element node, WM wm, const std::string& workspace, const std::string& parentScratchpad, bool inDock,
             std::vector<Window>& out) {
  std::string type = text(node, "type");
  inDock = inDock || type == "dockarea";
  std::string here = type == "workspace" ? text(node, "name") : workspace;
  std::string scratchpad = text(node, "scratchpad_state");
  // The node's own state wins; the parent's fills in only where the node has none.
  if (scratchpad == "none" || scratchpad.empty()) scratchpad = parentScratchpad;
  int64_t xid;
  if (wm == WM::Sway) {
    // The presence of a "shell" string is what tells a view from a mere container here.
    std::string_view shell;
    if (node["shell"].get(shell) == simdjson::SUCCESS) collectSwayView(node, here, out);
  } else if (node["window"].get(xid) == simdjson::SUCCESS) {
    Window w;
    w.id = node["id"].get_int64().value();
    w.xid = xid;
    w.focused = node["focused"].get_bool().value();
    w.windowClass = text(node["window_properties"], "class");
    w.instance = text(node["window_properties"], "instance");
    w.marks = marksOf(node);
    w.rect = rectOf(node["rect"]);
    w.floating = text(node, "floating");
    w.scratchpadState = scratchpad.empty() ? "none" : scratchpad;
    w.workspace = here;
    w.dock = inDock;
    out.push_back(std::move(w));
  }
  // Both arrays must be present, even if empty, or get_array() throws.
  for (const char* key : {"nodes", "floating_nodes"}) {
    for (element child : node[key].get_array()) {
      // Only a floating container hands its state on, and only to its direct children; the
      // workspace and dock flag reach the whole subtree.
      collect(child, wm, here, type == "floating_con" ? scratchpad : "", inDock, out);
    }
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

bool dockedAt(const Rect& r, const Rect& dock, std::string_view edge) {
  if (r.width > dock.width || r.height > dock.height) return false;
  if (dock.width - r.width >= kRoundingSlack || dock.height - r.height >= kRoundingSlack) return false;
  const bool along = edge == "top" || edge == "bottom";
  const int64_t x = along ? dock.x + (dock.width - r.width) / 2 : edge == "left" ? dock.x : dock.x + dock.width - r.width;
  const int64_t y = !along ? dock.y + (dock.height - r.height) / 2 : edge == "top" ? dock.y : dock.y + dock.height - r.height;
  return r.x == x && r.y == y;
}

std::string edgeIn(const std::vector<std::string>& options) {
  for (size_t i = 0; i + 1 < options.size(); ++i) {
    if (options[i] == "-p") return options[i + 1];
  }
  return "top";
}

// Marks are compared whole, so "i3swoop" does not find a window marked "i3swoopgvim".
std::vector<Window> withMark(const std::vector<Window>& windows, const std::string& mark) {
  std::vector<Window> out;
  for (const Window& w : windows) {
    if (std::find(w.marks.begin(), w.marks.end(), mark) != w.marks.end()) out.push_back(w);
  }
  return out;
}

std::optional<Window> onlyWithMark(const std::vector<Window>& windows, const std::string& mark) {
  auto marked = withMark(windows, mark);
  if (marked.size() != 1) return std::nullopt;
  return marked[0];
}

std::vector<Window> windowsOf(std::string_view treeJson, WM wm) {
  // Elements point into the parser, so it has to live until collect returns.
  simdjson::dom::parser parser;
  element root;
  if (parser.parse(treeJson.data(), treeJson.size()).get(root) != simdjson::SUCCESS) {
    throw std::runtime_error("i3 sent a tree that is not JSON: " + std::string(treeJson));
  }
  std::vector<Window> out;
  collect(root, wm, "", "", false, out);
  return out;
}

std::vector<Workspace> workspacesOf(std::string_view workspacesJson) {
  simdjson::dom::parser parser;
  simdjson::dom::array list;
  if (parser.parse(workspacesJson.data(), workspacesJson.size()).get(list) != simdjson::SUCCESS) {
    throw std::runtime_error("i3 sent workspaces that are not JSON: " + std::string(workspacesJson));
  }
  std::vector<Workspace> out;
  for (element w : list) {
    out.push_back(Workspace{text(w, "name"), w["focused"].get_bool().value(), w["visible"].get_bool().value(),
                            rectOf(w["rect"]), text(w, "output")});
  }
  return out;
}

}  // namespace e2e
