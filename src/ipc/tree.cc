#include "ipc/tree.h"

#include <algorithm>

#include "ipc/json.h"
#include "ipc/socket.h"

namespace ipc {

// The tables list the keys in the order i3 4.22 sends them, which keeps the
// lookup at one try per key.

const json::Fields<Rect>& jsonFields(const Rect&) {
  static const json::Fields<Rect> table = {
      json::field("x", &Rect::X),
      json::field("y", &Rect::Y),
      json::field("width", &Rect::Width),
      json::field("height", &Rect::Height),
  };
  return table;
}

static const json::Fields<WindowProperties>& jsonFields(const WindowProperties&) {
  static const json::Fields<WindowProperties> table = {
      json::field("class", &WindowProperties::Class),
      json::field("instance", &WindowProperties::Instance),
      json::field("title", &WindowProperties::Title),
  };
  return table;
}

const json::Fields<I3Node>& jsonFields(const I3Node&) {
  static const json::Fields<I3Node> table = {
      json::field("id", &I3Node::ID),
      json::field("type", &I3Node::Type),
      json::field("orientation", &I3Node::Orientation),
      json::field("scratchpad_state", &I3Node::Scratchpad_State),
      json::field("percent", &I3Node::Percent),
      json::field("urgent", &I3Node::Urgent),
      json::field("marks", &I3Node::Marks),
      json::field("focused", &I3Node::Focused),
      json::field("layout", &I3Node::Layout),
      json::field("workspace_layout", &I3Node::Workspace_Layout),
      json::field("last_split_layout", &I3Node::Last_Split_Layout),
      json::field("border", &I3Node::Border),
      json::field("current_border_width", &I3Node::CurrentBorderWidth),
      json::field("rect", &I3Node::Rect),
      json::field("deco_rect", &I3Node::DecoRect),
      json::field("window_rect", &I3Node::WindowRect),
      json::field("geometry", &I3Node::Geometry),
      json::field("name", &I3Node::Name),
      json::field("window", &I3Node::Window),
      json::field("window_properties", &I3Node::WindowProps),
      json::field("nodes", &I3Node::Nodes),
      json::field("floating_nodes", &I3Node::Floating_Nodes),
      json::field("focus", &I3Node::Focus),
      json::field("fullscreen_mode", &I3Node::Fullscreen_Mode),
      json::field("sticky", &I3Node::Sticky),
      json::field("floating", &I3Node::Floating),
  };
  return table;
}

Result<void> decodeNode(std::string_view json, I3Node& node, size_t spare) { return json::decode(json, node, spare); }

Result<std::unique_ptr<I3Node>> GetTree(IPCSocket& socket) {
  Result<std::string> reply = socket.Raw(I3GetTree, "");
  if (!reply) return std::unexpected(reply.error());
  auto root = std::make_unique<I3Node>();
  // The tree is the one reply large enough for the parser's copy of it to count.
  static_assert(PayloadSlack >= simdjson::SIMDJSON_PADDING);
  Result<void> decoded = decodeNode(*reply, *root, reply->capacity() - reply->size());
  parseTree(*root);
  // Values of the wrong kind stay zero and the tree is still good to use.
  if (!decoded && decoded.error().kind != ErrorKind::JsonMismatch) return std::unexpected(decoded.error());
  return root;
}

void parseTree(I3Node& root) {
  setParent(root, nullptr);
  setFocusList(root);
}

void setParent(I3Node& node, I3Node* parent) {
  node.Parent = parent;
  for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (I3Node& child : *children) setParent(child, &node);
  }
}

void setFocusList(I3Node& node) {
  node.FocusOrder.assign(node.Nodes.size() + node.Floating_Nodes.size(), nullptr);
  // An entry beyond the last slot has no slot to fill and is ignored.
  size_t slots = std::min(node.Focus.size(), node.FocusOrder.size());
  for (size_t i = 0; i < slots; i++) {
    for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
      for (I3Node& child : *children) {
        if (child.ID == node.Focus[i]) node.FocusOrder[i] = &child;
      }
    }
  }
  for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (I3Node& child : *children) setFocusList(child);
  }
}

namespace {

void collectDescendents(I3Node& node, std::vector<I3Node*>& list) {
  for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (I3Node& child : *children) {
      list.push_back(&child);
      collectDescendents(child, list);
    }
  }
}

}  // namespace

std::vector<I3Node*> I3Node::Descendents() {
  std::vector<I3Node*> list;
  collectDescendents(*this, list);
  return list;
}

I3Node* I3Node::FindMarked(std::string_view mark) {
  for (I3Node* node : Descendents()) {
    for (const std::string& m : node->Marks) {
      if (m == mark) return node;
    }
  }
  return nullptr;
}

}  // namespace ipc
