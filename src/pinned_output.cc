#include "pinned_output.h"

#include "con.h"
#include "focused_workspace.h"
#include "quote.h"
#include "stop.h"

namespace {

bool shows(const ipc::Output& output) { return output.Active && !output.CurrentWorkspace.empty(); }

}  // namespace

const ipc::Output* findOutput(const std::vector<ipc::Output>& outputs, std::string_view wanted) {
  for (const ipc::Output& output : outputs) {
    if (shows(output) && output.Name == wanted) return &output;
  }
  if (wanted != "primary") return nullptr;
  for (const ipc::Output& output : outputs) {
    if (shows(output) && output.Primary) return &output;
  }
  return nullptr;
}

std::string noActiveOutput(std::string_view wanted, const std::vector<ipc::Output>& outputs,
                           std::string_view showingOn) {
  std::string active;
  for (const ipc::Output& output : outputs) {
    if (shows(output)) active += (active.empty() ? "" : ", ") + output.Name;
  }
  return "no active output " + quote(wanted) + " (there are " + (active.empty() ? "none" : active) +
         "); showing on " + std::string(showingOn);
}

std::optional<std::string> pinnedWorkspace(ipc::IPCSocket& socket, std::string_view wanted,
                                           std::string_view showingOn) {
  auto outputs = ipc::GetOutputs(socket);
  if (!outputs) fatalStop(outputs.error().text);
  if (const ipc::Output* output = findOutput(*outputs, wanted)) return output->CurrentWorkspace;
  logLine(noActiveOutput(wanted, *outputs, showingOn));
  return std::nullopt;
}

ipc::Workspace con::dockWorkspace(const Settings& settings) {
  if (settings.output.empty()) return getCurrentWorkspace();
  const std::vector<ipc::Workspace> workspaces = workspaceList(*socket);
  const ipc::Workspace focused = focusedIn(workspaces);
  if (auto pinned = pinnedWorkspace(*socket, settings.output, focused.Output)) {
    for (const auto& workspace : workspaces) {
      if (workspace.Name == *pinned) return workspace;
    }
  }
  return focused;
}
