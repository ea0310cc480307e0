#include "placement.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "position.h"
#include "press.h"
#include "send.h"
#include "slide.h"
#include "slider.h"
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

// -d: the slide in that follows the placement, which puts the window where
// the slide starts: none where the window is docked at once (and the line
// that says why, among `plan`'s notes).
std::optional<Slide> slideAfter(Plan& plan, const Known& known, const ipc::Workspace& workspace, const Settings& settings,
                                const WindowManager& wm) {
  if (settings.slide == 0) return std::nullopt;
  Outputs outputs;
  std::optional<ipc::Rect> output;
  for (const ipc::Output& o : *known.outputs) {
    if (!o.Active) continue;
    outputs.emplace_back(o.Name, o.Rect);
    if (o.Name == workspace.Output) output = o.Rect;
  }
  if (!output) return std::nullopt;
  const Motion m{.window = Target::byMark(settings.markName), .dock = *plan.dock, .output = *output,
                 .width = plan.dock->rect.Width, .height = plan.dock->rect.Height, .shows = true,
                 .sizing = wm.slideSizesEveryStep ? Motion::Sizing::Every : Motion::Sizing::None};
  if (auto note = meetsAnother(m, workspace.Output, outputs)) {
    plan.notes.push_back(*note);
    return std::nullopt;
  }
  return Slide{.motions = {m}, .steps = stepCount(settings.slide), .firstStep = 1};
}

}  // namespace

Decision placementDecision(const Known& known, const Settings& settings, const WindowManager& wm) {
  if (!known.workspaces) return Need{Need::Workspaces};
  // -d asks too: a slide starts beyond the edge of the output.
  if ((!settings.output.empty() || settings.slide > 0) && !known.outputs) return Need{Need::Outputs};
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
  plan.dock = Dock{workspace.Name, *dock, settings.pos};
  Act place{.verb = Verb::Place, .window = Target::byMark(settings.markName), .to = *dock};
  plan.slide = slideAfter(plan, known, workspace, settings, wm);
  if (plan.slide) {
    const ipc::Rect parked = parkedOf(plan.slide->motions.front());
    place.to = ipc::Rect{parked.X, parked.Y, dock->Width, dock->Height};
  }
  plan.messages.push_back({.acts = {place}, .refusal = Refusal::Retried});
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
  Plan plan = decided(press, known, [&](Known& k) { return placementDecision(k, press.settings, press.wm); });
  // With -d the placement shows the window where its slide starts, and the
  // slide goes on once the tree says what size it came out at.
  std::optional<Slide> slide = std::exchange(plan.slide, std::nullopt);
  carryOut(press, plan);
  const auto placed = std::chrono::steady_clock::now();
  auto tree = ipc::GetTree(*press.target.socket);
  if (!tree) fatalStop(tree.error().text);
  const Plan after = afterPlacement(**tree, *plan.dock, press.settings);
  carryOut(press, after);
  if (slide) {
    if (!after.messages.empty()) {
      tree = ipc::GetTree(*press.target.socket);
      if (!tree) fatalStop(tree.error().text);
    }
    if (press.wm.sizesAtOnce) slide->motions.front() = withSizeIn(slide->motions.front(), **tree);
    const Slider slider{*press.target.socket, press.wm, press.turns, press.settings.markName};
    press.desktopAct.end();
    if (sendSlide(slider, *slide, placed) == SlideEnd::TakenOver) normalExit();
  }
  const ipc::I3Node* window = (*tree)->FindMarked(press.settings.markName);
  if (window != nullptr && press.wm.sizesAtOnce) {
    const int64_t id = window->ID;
    if (!after.messages.empty()) press.lastToDock = after.messages.front().acts.front();
    // The tree read after the placement still says where the window stands,
    // unless a shrink or the slide has moved it since.
    bringFlush(press, id, *plan.dock, after.messages.empty() && !slide ? std::move(*tree) : nullptr);
  }
  press.desktopAct.end();
  return *plan.dock;
}
