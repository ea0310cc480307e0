#include "focused_workspace.h"

#include "con.h"
#include "stop.h"

const ipc::I3Node* focusedWorkspace(ipc::I3Node& root) {
  const ipc::I3Node* focus = root.FindFocused();
  if (focus == nullptr) return nullptr;
  return focus->Type == "workspace" ? focus : ipc::workspaceOf(*focus);
}

std::vector<ipc::Workspace> workspaceList(ipc::IPCSocket& socket) {
  auto workspaces = ipc::GetWorkspaces(socket);
  if (!workspaces) fatalStop(workspaces.error().text);
  return std::move(*workspaces);
}

ipc::Workspace focusedIn(const std::vector<ipc::Workspace>& workspaces) {
  for (const auto& workspace : workspaces) {
    if (workspace.Focused) return workspace;
  }
  return {};
}

ipc::Workspace con::getCurrentWorkspace() { return focusedIn(workspaceList(*socket)); }
