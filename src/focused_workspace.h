// Finding the focused workspace, from either of two sources. The placement
// asks for the workspace list (con::getCurrentWorkspace, in
// focused_workspace.cc): it runs after the launch's wait, when the run's
// first tree is old, and docks at the workspace as the list gives it. The
// show path reads the tree it already holds (focusedWorkspace), so that a
// press costs no request more than the show.
#pragma once

#include <vector>

#include "ipc/tree.h"
#include "ipc/workspaces.h"

// The workspace that holds the focus in `root`, as i3's own list would name
// it, or null.
const ipc::I3Node* focusedWorkspace(ipc::I3Node& root);

// i3's list of workspaces; a failure to get it stops the run.
std::vector<ipc::Workspace> workspaceList(ipc::IPCSocket& socket);

// The focused one of i3's list of workspaces, or an all-zero one.
ipc::Workspace focusedIn(const std::vector<ipc::Workspace>& workspaces);
