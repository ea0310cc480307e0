// A desktop as i3 4.22 or sway 1.7 describe it, for every test that needs
// one: its tree, its list of workspaces and its list of outputs, as JSON or
// (for the tests of decisions) as a tree in memory.
//
// Two monitors side by side: fake-0 (1280x800 at 0,0) shows workspace "1"
// and holds "3" out of sight; fake-1 (800x600 at 1280,0) shows "2". Hidden
// scratchpad windows are on i3's "__i3_scratch", on its own output "__i3".
// Each window is a floating one (on i3 in a floating container that says it
// is a scratchpad window, on sway the floating container itself) or a tiled
// one. The focus is on the window that says so, or else on the workspace
// `focus` names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ipc/outputs.h"
#include "ipc/tree.h"
#include "ipc/workspaces.h"
#include "testing/json_text.h"
#include "testing/wm.h"

namespace testing_i3 {

struct Win {
  int64_t id;                        // its container
  std::vector<std::string> marks{};
  std::string workspace = "1";       // "1", "2", "3" or "__i3_scratch"
  ipc::Rect frame{0, 0, 1280, 200};  // where it stands, title bar included
  bool tiled = false;
  // i3's floating container around it: "changed" for a scratchpad window,
  // "none" for a floating window that is not one.
  std::string scratchpadState = "changed";
  bool focused = false;
  std::string windowClass{};  // X's; on sway a Wayland window's app id, "foot" when empty
  std::string instance{};
  int64_t transientFor = 0;   // the X window a dialog belongs to
  // sway's: the client's process, and the protocol the window speaks
  // ("xwayland" for an X window, which has an X id and properties).
  int64_t pid = 0;
  std::string shell = "xdg_shell";
  int64_t titleBar = 25;      // sway's: what its rect leaves out while it is shown
  int64_t in = 0;             // the window whose container holds it (a split of its own); 0: its workspace

  int64_t xid() const { return id + 100; }  // its X window
};

struct Desktop {
  std::vector<Win> windows{};
  std::string focus = "1";  // the focused workspace while no window has the focus ("" for none)
  WM wm = WM::I3;
  std::string primary{};    // the output marked primary, if any
  bool unplugged = false;   // the outputs' list also knows an inactive HDMI-2

  // GET_TREE's answer.
  std::string treeJson() const;
  // The list of workspaces: "1" and "2" visible, "3" not; and as JSON,
  // GET_WORKSPACES's answer.
  std::vector<ipc::Workspace> workspaces() const;
  std::string workspacesJson() const;
  // The list of outputs; and as JSON, GET_OUTPUTS's answer.
  std::vector<ipc::Output> outputs() const;
  std::string outputsJson() const;
  // The tree, decoded and linked.
  std::unique_ptr<ipc::I3Node> tree() const;

  // The workspace that holds the focus.
  std::string focusedWorkspace() const;
};

}  // namespace testing_i3
