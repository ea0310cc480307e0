#include "focused_workspace.h"

#include "con.h"
#include "stop.h"

const ipc::I3Node* focusedWorkspace(ipc::I3Node& root) {
  const ipc::I3Node* focus = root.FindFocused();
  if (focus == nullptr) return nullptr;
  return focus->Type == "workspace" ? focus : ipc::workspaceOf(*focus);
}

ipc::Workspace focusedIn(const std::vector<ipc::Workspace>& workspaces) {
  for (const auto& workspace : workspaces) {
    if (workspace.Focused) return workspace;
  }
  return {};
}

ipc::Workspace con::getCurrentWorkspace() {
  auto workspaces = ipc::GetWorkspaces(*socket);
  if (!workspaces) fatalStop(workspaces.error().text);
  return focusedIn(*workspaces);
}
