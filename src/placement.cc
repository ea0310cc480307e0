#include "placement.h"

#include <string>

#include "position.h"
#include "press.h"
#include "send.h"
#include "stop.h"
#include "where.h"

namespace {

// The workspace a placement docks at, with the line that says why, where
// -o's output shows none.
std::pair<ipc::Workspace, std::string> dockWorkspace(const Known& known, const Settings& settings) {
  const ipc::Workspace focused = getCurrentWorkspace(*known.workspaces);
  if (settings.output.empty()) return {focused, ""};
  const auto pinned = pinnedWorkspace(*known.outputs, settings.output);
  for (const auto& workspace : *known.workspaces) {
    if (pinned && workspace.Name == *pinned) return {workspace, ""};
  }
  return {focused, noActiveOutput(*known.outputs, settings.output, focused.Output)};
}

}  // namespace

Decision placementDecision(const Known& known, const Settings& settings, const WindowManager&) {
  if (!known.workspaces) return Need{Need::Workspaces};
  if (!settings.output.empty() && !known.outputs) return Need{Need::Outputs};
  auto [workspace, note] = dockWorkspace(known, settings);
  Plan plan;
  if (!note.empty()) plan.notes.push_back(note);
  if (auto stop = tooSmall(workspace.Rect, settings)) {
    plan.stop = stop;
    return plan;
  }
  if (auto gap = gapNote(workspace.Rect, settings)) plan.notes.push_back(*gap);
  auto dock = dockRect(workspace.Rect, settings);
  if (!dock) {
    plan.stop = "unsupported position";
    return plan;
  }
  Act place{.verb = Verb::Place, .window = Target::byMark(settings.markName), .to = *dock};
  plan.messages.push_back({.acts = {place}, .refusal = Refusal::Retried});
  plan.dock = Dock{workspace.Name, *dock, settings.pos};
  return plan;
}

Plan afterPlacement(ipc::I3Node& root, const Dock& dock, const Settings& settings) {
  const ipc::I3Node* window = root.FindMarked(settings.markName);
  if (window == nullptr || dock.rect.Height >= window->Frame().Height) return {};
  Act shrink{.verb = Verb::Shrink, .window = Target::byMark(settings.markName), .from = window->Frame()};
  return Plan{.messages = {{.acts = {shrink}, .refusal = Refusal::Retried}}};
}

Dock position(Press& press) {
  press.desktopAct = press.turns.forDesktop();
  Known known;
  const Plan plan = decided(press, known, [&](Known& k) { return placementDecision(k, press.settings, press.wm); });
  carryOut(press, plan);
  auto tree = ipc::GetTree(*press.target.socket);
  if (!tree) fatalStop(tree.error().text);
  const Plan after = afterPlacement(**tree, *plan.dock, press.settings);
  carryOut(press, after);
  const ipc::I3Node* window = (*tree)->FindMarked(press.settings.markName);
  if (window != nullptr && press.wm.sizesAtOnce) {
    const int64_t id = window->ID;
    if (after.messages.empty()) {
      settle(press, id, *plan.dock, std::move(*tree));
    } else {
      press.lastToDock = after.messages.front().acts.front();
      settle(press, id, *plan.dock);
    }
  }
  press.desktopAct.end();
  return *plan.dock;
}
