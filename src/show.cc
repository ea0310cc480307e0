#include "show.h"

#include <optional>
#include <string>
#include <variant>

#include "hide.h"
#include "position.h"
#include "where.h"

namespace {

// What a press does with the window, and where it may dock it.
struct Showing {
  Verb verb = Verb::Show;
  const ipc::I3Node* here = nullptr;  // the workspace it shows the window on, or null
  bool docks = false;                 // docked there even where it stands at the dock
  bool pinned = false;                // `here` is the workspace of -o's output
};

// The workspace a press shows `window` on: the focused one, when the window
// is a scratchpad window that stands elsewhere. One that stands there, the
// press hides.
const ipc::I3Node* showsOn(ipc::I3Node& root, const ipc::I3Node& window, const WindowManager& wm) {
  // The cheap tests first: only then is the tree walked for the focus.
  const ipc::I3Node* there = workspaceOf(window);
  if (there == nullptr || !wm.isScratchpadWindow(window)) return nullptr;
  const ipc::I3Node* here = focusedWorkspace(root);
  return here == there ? nullptr : here;
}

// Without -o, the show on the focused workspace. With -o, the window is
// shown on the workspace its output shows, whichever has the focus: the show
// puts it on the focused workspace, and its dock over there carries it (and
// the focus) along. Shown there while the focus is elsewhere it gets the
// focus, since a show would pull it over to the focused workspace. Shown and
// focused anywhere, it is hidden, as without -o.
std::variant<Showing, Need> showingFor(const Known& known, const ipc::I3Node& window, const Settings& settings,
                                       const WindowManager& wm) {
  const ipc::I3Node* here = showsOn(*known.root, window, wm);
  Showing showing{.verb = here ? Verb::Show : Verb::Toggle, .here = here};
  const ipc::I3Node* there = workspaceOf(window);
  if (settings.output.empty() || window.Focused || there == nullptr || !wm.isScratchpadWindow(window)) {
    return showing;
  }
  if (!known.outputs) return Need{Need::Outputs};
  const ipc::I3Node* focused = focusedWorkspace(*known.root);
  const auto pinned = pinnedWorkspace(*known.outputs, settings.output);
  const ipc::I3Node* pinnedHere = pinned ? workspaceNamed(*known.root, *pinned) : nullptr;
  if (pinnedHere == nullptr) return showing;
  if (there == pinnedHere) return Showing{Verb::Focus, pinnedHere, false, true};
  return Showing{Verb::Show, pinnedHere, focused != pinnedHere, true};
}

// The command of `showing` for `window`, docked again where it would stand
// off its dock (a window the user has tiled stands where the window manager
// puts it), with the hides of -e on the workspace it shows on after it.
Decision showing(Known& known, const ipc::I3Node& window, const Showing& showing, const Settings& settings,
                 const WindowManager& wm) {
  Plan plan{.watcher = settings.away};
  Act act{.verb = showing.verb, .window = Target::byMark(settings.markName), .from = window.Frame(),
          .on = showing.here ? showing.here->Name : ""};
  // A show puts a window where it last stood, at its old size: shown on
  // another monitor, that is off its edge or off the monitor altogether. So
  // when the press shows the window where it does not stand docked, the dock
  // comes with it.
  const ipc::I3Node* here = showing.here;
  if (here != nullptr && wm.isScratchpadWindow(window)) {
    if (auto stop = tooSmall(here->Rect, settings)) return Plan{.stop = stop};
    if (auto note = gapNote(here->Rect, settings)) plan.notes.push_back(*note);
    act.to = dockRect(here->Rect, settings);
    act.redock = act.to && (showing.docks || !wm.standsAt(window.Frame(), *act.to, settings.pos, here->Rect));
  }
  Message message{.acts = {act}};
  if (here != nullptr && settings.hideOthers) {
    auto hides = hidesOfOthers(known, settings.markName, here->Name);
    if (auto* need = std::get_if<Need>(&hides)) return *need;
    for (const Act& hide : std::get<std::vector<Act>>(hides)) message.acts.push_back(hide);
  }
  plan.messages.push_back(std::move(message));
  if (act.to) plan.dock = Dock{here->Name, *act.to, settings.pos};
  // A window docked again takes the size its program rounds the dock to.
  if (act.redock) plan.settles = window.ID;
  // The window a press shows is watched as a launch's is, where the window
  // manager's programs may answer its sizes late.
  if (act.to && wm.keepsShownDocked) plan.keepDocked = window.ID;
  return plan;
}

// -s: one hidden, or on a workspace out of sight, comes as a press brings
// it. A show would hide a window shown on the focused workspace, and take one
// from another monitor's: it is focused where it stands, or with -o carried
// by its dock to its output's workspace.
Decision showNeverHide(Known& known, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm) {
  if (holdsFocus(*known.root, window)) return Plan{.watcher = settings.away};
  const ipc::I3Node* there = workspaceOf(window);
  bool inSight = false;
  if (isShown(window)) {
    inSight = there == focusedWorkspace(*known.root);
    if (!inSight) {
      if (!known.workspaces) return Need{Need::Workspaces};
      inSight = isVisible(*known.workspaces, there->Name);
    }
  }
  auto pressed = showingFor(known, window, settings, wm);
  if (auto* need = std::get_if<Need>(&pressed)) return *need;
  Showing show = std::get<Showing>(pressed);
  if (!inSight) return showing(known, window, show, settings, wm);
  const bool carried = show.pinned && show.here != there;
  return showing(known, window, {Verb::Focus, carried ? show.here : there, carried, show.pinned}, settings, wm);
}

// A press that takes over a slide of its window part way brings it back
// where it was leaving (a toggle or -s), or with -s sees it home; the rest
// goes on as for a window that stands where it stands.
std::optional<Plan> takingOver(const Known& known, const ipc::I3Node& window, const Settings& settings) {
  if (!known.interrupted) return std::nullopt;
  const bool back = !known.interrupted->in || settings.intent == Intent::Show;
  const ipc::I3Node* there = workspaceOf(window);
  if (!back || there == nullptr || !isShown(window)) return std::nullopt;
  auto dock = dockRect(there->Rect, settings);
  if (!dock) return std::nullopt;
  const ipc::Rect frame = window.Frame();
  Act home{.verb = Verb::Return, .window = Target::byMark(settings.markName), .from = frame,
           .to = flushAt(*dock, settings.pos, frame.Width, frame.Height)};
  return Plan{.messages = {{.acts = {home}}}, .watcher = settings.away, .dock = Dock{there->Name, *dock, settings.pos}};
}

}  // namespace

Decision decideShow(Known& known, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm) {
  if (auto plan = takingOver(known, window, settings)) return *plan;
  if (settings.intent == Intent::Show) return showNeverHide(known, window, settings, wm);
  auto pressed = showingFor(known, window, settings, wm);
  if (auto* need = std::get_if<Need>(&pressed)) return *need;
  return showing(known, window, std::get<Showing>(pressed), settings, wm);
}
