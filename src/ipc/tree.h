// i3's layout tree: every container from the root down to the windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"

namespace ipc {

class IPCSocket;
namespace json {
template <class R>
class Fields;
}

struct Rect {
  int64_t X = 0;
  int64_t Y = 0;
  int64_t Width = 0;
  int64_t Height = 0;
  bool operator==(const Rect&) const = default;
};

struct WindowProperties {
  std::string Title;
  std::string Instance;
  std::string Class;
  int64_t TransientFor = 0;  // the X window a dialog belongs to; 0 (null from i3) for none
};

struct I3Node {
  int64_t ID = 0;
  std::string Name;
  std::string Type;
  std::string Border;
  int32_t CurrentBorderWidth = 0;
  std::string Layout;
  std::string Orientation;
  double Percent = 0;
  struct Rect Rect;
  struct Rect WindowRect;
  struct Rect DecoRect;
  struct Rect Geometry;
  int64_t Window = 0;
  bool Urgent = false;
  bool Focused = false;
  std::vector<I3Node> Floating_Nodes;
  std::vector<I3Node> Nodes;
  std::vector<std::string> Marks;
  I3Node* Parent = nullptr;  // not owning; null at the root
  WindowProperties WindowProps;
  bool Sticky = false;
  std::string Floating;
  std::string Last_Split_Layout;
  std::vector<int64_t> Focus;
  std::vector<I3Node*> FocusOrder;  // not owning; one slot per child
  int32_t Fullscreen_Mode = 0;
  std::string Scratchpad_State;
  std::string Workspace_Layout;
  // sway's own: the window's Wayland app id ("foot"), and the protocol it
  // speaks ("xdg_shell", "xwayland"), which only sway's windows carry.
  std::string App_Id;
  std::string Shell;
  int64_t Pid = 0;      // of the window's client; i3 does not say
  bool Active = false;  // of an output that sway shows on; i3's outputs carry no such key

  // Whether the node holds a window: an X window, or one of sway's Wayland
  // windows, which have no X id.
  bool IsWindow() const { return Window != 0 || !Shell.empty(); }
  // Where the window stands on screen, title bar included, as i3's rect has
  // it: sway's rect leaves the title bar out and deco_rect holds its height.
  struct Rect Frame() const;

  // Every node below this one: depth-first pre-order, tiling subtrees before
  // floating ones. Pointers into this tree.
  std::vector<I3Node*> Descendents();
  // The first of Descendents() that bears exactly `mark`, or null.
  I3Node* FindMarked(std::string_view mark);
  // The one of Descendents() with this con_id, or null.
  I3Node* FindID(int64_t id);
  // The first of Descendents() that has the focus, or null.
  I3Node* FindFocused();
};

// Fetches and decodes the whole tree, then links Parent and FocusOrder. The
// root lives on the heap so that those links stay valid wherever the caller
// keeps the pointer. Values of the wrong JSON kind are left zero and not
// reported; malformed JSON and transport failures are errors.
Result<std::unique_ptr<I3Node>> GetTree(IPCSocket& socket);

// Links Parent and FocusOrder throughout a decoded tree.
void parseTree(I3Node& root);
void setParent(I3Node& node, I3Node* parent);
void setFocusList(I3Node& node);

// Decodes one node from JSON by the binding rules (json.h), `spare` readable
// bytes following it (see json::decode); not linked.
Result<void> decodeNode(std::string_view json, I3Node& node, size_t spare = 0);

// The field tables (json.h) of the records that others embed.
const json::Fields<Rect>& jsonFields(const Rect&);
const json::Fields<I3Node>& jsonFields(const I3Node&);

}  // namespace ipc
