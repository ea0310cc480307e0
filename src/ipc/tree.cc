#include "ipc/tree.h"

#include <algorithm>

#include "ipc/json.h"
#include "ipc/socket.h"

namespace ipc {

// The tables list the keys in the order i3 4.22 sends them, which keeps the
// lookup at one try per key.

const json::Fields<Rect>& jsonFields(const Rect&) {
  // Static storage keeps the returned reference valid after the call; the unnamed parameter only
  // selects the overload.
  static constexpr json::Fields<Rect> table{
      json::field<&Rect::X>("x"),
      json::field<&Rect::Y>("y"),
      json::field<&Rect::Width>("width"),
      json::field<&Rect::Height>("height"),
  };
  return table;
}

static const json::Fields<WindowProperties>& jsonFields(const WindowProperties&) {
  static constexpr json::Fields<WindowProperties> table{
      json::field<&WindowProperties::Class>("class"),
      json::field<&WindowProperties::Instance>("instance"),
      json::field<&WindowProperties::Title>("title"),
      json::field<&WindowProperties::TransientFor>("transient_for"),
  };
  return table;
}

const json::Fields<I3Node>& jsonFields(const I3Node&) {
  static constexpr json::Fields<I3Node> table{
      json::field<&I3Node::ID>("id"),
      json::field<&I3Node::Type>("type"),
      json::field<&I3Node::Orientation>("orientation"),
      json::field<&I3Node::Scratchpad_State>("scratchpad_state"),
      json::field<&I3Node::Percent>("percent"),
      json::field<&I3Node::Urgent>("urgent"),
      json::field<&I3Node::Marks>("marks"),
      json::field<&I3Node::Focused>("focused"),
      json::field<&I3Node::Layout>("layout"),
      json::field<&I3Node::Workspace_Layout>("workspace_layout"),
      json::field<&I3Node::Last_Split_Layout>("last_split_layout"),
      json::field<&I3Node::Border>("border"),
      json::field<&I3Node::CurrentBorderWidth>("current_border_width"),
      json::field<&I3Node::Rect>("rect"),
      json::field<&I3Node::DecoRect>("deco_rect"),
      json::field<&I3Node::WindowRect>("window_rect"),
      json::field<&I3Node::Geometry>("geometry"),
      json::field<&I3Node::Name>("name"),
      json::field<&I3Node::Window>("window"),
      json::field<&I3Node::WindowProps>("window_properties"),
      json::field<&I3Node::Nodes>("nodes"),
      json::field<&I3Node::Floating_Nodes>("floating_nodes"),
      json::field<&I3Node::Focus>("focus"),
      json::field<&I3Node::Fullscreen_Mode>("fullscreen_mode"),
      json::field<&I3Node::Sticky>("sticky"),
      json::field<&I3Node::Floating>("floating"),
      json::field<&I3Node::Pid>("pid"),
      json::field<&I3Node::App_Id>("app_id"),
      json::field<&I3Node::Shell>("shell"),
      json::field<&I3Node::Active>("active"),
  };
  return table;
}

// With Rect.Y 120, Rect.Height 80 and a DecoRect.Height of 20, a sway window gives Y 100 and
// height 100: the top moves up and the bottom edge stays at 200.
Rect I3Node::Frame() const {
  if (Shell.empty()) return Rect;
  return {Rect.X, Rect.Y - DecoRect.Height, Rect.Width, Rect.Height + DecoRect.Height};
}

Result<void> decodeNode(std::string_view json, I3Node& node, size_t spare) { return json::decode(json, node, spare); }

Result<std::unique_ptr<I3Node>> GetTree(IPCSocket& socket) {
  Result<std::string> reply = socket.Raw(I3GetTree, "");
  if (!reply) return std::unexpected(reply.error());
  auto root = std::make_unique<I3Node>();
  // The tree is the one reply large enough for the parser's copy of it to count.
  static_assert(PayloadSlack >= simdjson::SIMDJSON_PADDING);
  Result<void> decoded = decodeNode(*reply, *root, reply->capacity() - reply->size());
  // Linking comes before the error check because a tree with mismatched values is returned too and
  // needs its links.
  parseTree(*root);
  // Values of the wrong kind stay zero and the tree is still good to use.
  if (!decoded && decoded.error().kind != ErrorKind::JsonMismatch) return std::unexpected(decoded.error());
  return root;
}

void parseTree(I3Node& root) {
  setParent(root, nullptr);
  setFocusList(root);
}

// Children store the address of `node`, so it must not move afterwards.
void setParent(I3Node& node, I3Node* parent) {
  node.Parent = parent;
  for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
    for (I3Node& child : *children) setParent(child, &node);
  }
}

void setFocusList(I3Node& node) {
  // Resetting every slot to null drops pointers from an earlier run and leaves null where no child
  // matches.
  node.FocusOrder.assign(node.Nodes.size() + node.Floating_Nodes.size(), nullptr);
  // An entry beyond the last slot has no slot to fill and is ignored.
  size_t slots = std::min(node.Focus.size(), node.FocusOrder.size());
  for (size_t i = 0; i < slots; i++) {
    for (auto* children : {&node.Nodes, &node.Floating_Nodes}) {
      for (I3Node& child : *children) {
        // There is no break, so of two children with the same ID the later one stands. Focus {30,
        // 10} over children 10, 20, 30 gives {30, 10, null}.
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
      // Pushing the child before descending into it is what makes the order pre-order.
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
  // The whole list is built before the first comparison, so even an early match costs a full walk.
  for (I3Node* node : Descendents()) {
    for (const std::string& m : node->Marks) {
      if (m == mark) return node;
    }
  }
  return nullptr;
}

I3Node* I3Node::FindID(int64_t id) {
  for (I3Node* node : Descendents()) {
    if (node->ID == id) return node;
  }
  return nullptr;
}

I3Node* I3Node::FindFocused() {
  for (I3Node* node : Descendents()) {
    if (node->Focused) return node;
  }
  return nullptr;
}

}  // namespace ipc
