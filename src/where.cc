#include "where.h"

#include "quote.h"

namespace {

bool shows(const ipc::Output& output) { return output.Active && !output.CurrentWorkspace.empty(); }

}  // namespace

const ipc::I3Node* workspaceOf(const ipc::I3Node& node) {
  for (const ipc::I3Node* up = node.Parent; up != nullptr; up = up->Parent) {
    if (up->Type == "workspace") return up;
  }
  return nullptr;
}

bool isShown(const ipc::I3Node& node) {
  const ipc::I3Node* workspace = workspaceOf(node);
  return workspace != nullptr && workspace->Name != "__i3_scratch";
}

const ipc::I3Node* outputHolding(const ipc::I3Node* node) {
  for (const ipc::I3Node* up = node; up != nullptr; up = up->Parent) {
    if (up->Type == "output") return up;
  }
  return nullptr;
}

std::string_view outputOf(const ipc::I3Node* node) {
  const ipc::I3Node* output = outputHolding(node);
  return output != nullptr ? std::string_view(output->Name) : "";
}

const ipc::I3Node* focusedWorkspace(ipc::I3Node& root) {
  const ipc::I3Node* focus = root.FindFocused();
  if (focus == nullptr) return nullptr;
  return focus->Type == "workspace" ? focus : workspaceOf(*focus);
}

const ipc::I3Node* workspaceNamed(ipc::I3Node& root, std::string_view name) {
  for (const ipc::I3Node* node : root.Descendents()) {
    if (node->Type == "workspace" && node->Name == name) return node;
  }
  return nullptr;
}

bool holdsFocus(ipc::I3Node& root, const ipc::I3Node& window) {
  for (const ipc::I3Node* up = root.FindFocused(); up != nullptr; up = up->Parent) {
    if (up == &window) return true;
  }
  return false;
}

ipc::Workspace getCurrentWorkspace(const std::vector<ipc::Workspace>& workspaces) {
  for (const auto& workspace : workspaces) {
    if (workspace.Focused) return workspace;
  }
  return {};
}

bool isVisible(const std::vector<ipc::Workspace>& workspaces, std::string_view name) {
  for (const auto& workspace : workspaces) {
    if (workspace.Name == name) return workspace.Visible;
  }
  return false;
}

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

std::optional<std::string> pinnedWorkspace(const std::vector<ipc::Output>& outputs, std::string_view wanted) {
  if (const ipc::Output* output = findOutput(outputs, wanted)) return output->CurrentWorkspace;
  return std::nullopt;
}

std::string noActiveOutput(const std::vector<ipc::Output>& outputs, std::string_view wanted,
                           std::string_view showingOn) {
  std::string active;
  for (const ipc::Output& output : outputs) {
    if (shows(output)) active += (active.empty() ? "" : ", ") + output.Name;
  }
  std::string line = "no active output " + quote(wanted) + " (there are " + (active.empty() ? "none" : active) + ")";
  return showingOn.empty() ? line : line + "; showing on " + std::string(showingOn);
}
