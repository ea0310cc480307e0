// Where things stand on the desktop: which workspace has the focus, which
// workspace an output shows, on which workspace and output a window is, and
// whether a workspace is in sight. Read from a tree the run holds, or from
// the lists of workspaces and outputs once asked for; nothing here asks.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/outputs.h"
#include "ipc/tree.h"
#include "ipc/workspaces.h"

// The workspace that holds `node` ("__i3_scratch" for a hidden scratchpad
// window), or null (an output, the root, a node of an unlinked tree).
const ipc::I3Node* workspaceOf(const ipc::I3Node& node);
// Whether `node` stands on a workspace of its own: not hidden in the
// scratchpad, nor outside any workspace.
bool isShown(const ipc::I3Node& node);
// The output that holds `node`, or null.
const ipc::I3Node* outputHolding(const ipc::I3Node* node);
// The name of the output that holds `node`, or "".
std::string_view outputOf(const ipc::I3Node* node);

// The workspace that holds the focus in `root`, as the window manager's own
// list would name it, or null.
const ipc::I3Node* focusedWorkspace(ipc::I3Node& root);
// The workspace named `name` in `root`, or null.
const ipc::I3Node* workspaceNamed(ipc::I3Node& root, std::string_view name);
// Whether the focus is on `window` or inside it.
bool holdsFocus(ipc::I3Node& root, const ipc::I3Node& window);

// The focused one of the window manager's list of workspaces, or an
// all-zero one.
ipc::Workspace getCurrentWorkspace(const std::vector<ipc::Workspace>& workspaces);
// Whether the workspace named `name` is shown on its output, as the list says.
bool isVisible(const std::vector<ipc::Workspace>& workspaces, std::string_view name);

// The active output `wanted` (-o) names: by its name, else, for "primary",
// the one marked primary. Null when none is active and shows a workspace.
const ipc::Output* findOutput(const std::vector<ipc::Output>& outputs, std::string_view wanted);

// The workspace that the output `wanted` shows, or none.
std::optional<std::string> pinnedWorkspace(const std::vector<ipc::Output>& outputs, std::string_view wanted);

// The line that says that `wanted` shows nothing, and which outputs there
// are; with the output `showingOn` that the window shows on instead, where
// the run shows it: `no active output "HDMI-2" (there are eDP-1, DP-1);
// showing on eDP-1`.
std::string noActiveOutput(const std::vector<ipc::Output>& outputs, std::string_view wanted,
                           std::string_view showingOn);
