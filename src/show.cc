// A press that finds the marked window: "scratchpad show" hides it where it
// stands shown and shows it where it does not, docked again when it would
// stand off its dock, and with -a left to a watcher. With -o it shows on the
// workspace of that output, wherever the focus is. With -s a window that
// stands shown in sight is focused instead, and with -e the other
// drop-downs on the workspace it shows on are hidden in the same command.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "focused_workspace.h"
#include "ipc/command.h"
#include "pinned_output.h"
#include "position.h"
#include "stop.h"
#include "toggle.h"

namespace {

// The workspace a press shows `window` on: the focused one, when the window
// is a scratchpad window that stands elsewhere. One that stands there, the
// press hides.
const ipc::I3Node* showsOn(ipc::I3Node& root, const ipc::I3Node& window, const WindowManager& wm) {
  // The cheap tests first: only then is the tree walked for the focus.
  const ipc::I3Node* there = ipc::workspaceOf(window);
  if (there == nullptr || !wm.isScratchpadWindow(window)) return nullptr;
  const ipc::I3Node* here = focusedWorkspace(root);
  return here == there ? nullptr : here;
}

// The workspace named `name` in `root`, or null.
const ipc::I3Node* workspaceNamed(ipc::I3Node& root, std::string_view name) {
  for (const ipc::I3Node* node : root.Descendents()) {
    if (node->Type == "workspace" && node->Name == name) return node;
  }
  return nullptr;
}

// The name of the output that holds `node`, or "".
std::string_view outputOf(const ipc::I3Node* node) {
  for (const ipc::I3Node* up = node; up != nullptr; up = up->Parent) {
    if (up->Type == "output") return up->Name;
  }
  return "";
}

// What a press sends after the criterion, and where it may dock the window.
struct Showing {
  std::string verb = "scratchpad show";
  const ipc::I3Node* here = nullptr;  // the workspace it shows the window on, or null
  bool docks = false;                 // docked there even where it stands at the dock
  bool pinned = false;                // `here` is the workspace of -o's output
};

// Without -o, "scratchpad show" on the focused workspace. With -o, the window
// is shown on the workspace its output shows, whichever has the focus: the
// show puts it on the focused workspace, and its dock over there carries it
// (and the focus) along. Shown there while the focus is elsewhere it gets
// the focus, since a show would pull it over to the focused workspace.
// Shown and focused anywhere, it is hidden, as without -o.
Showing showingFor(Press& press, ipc::I3Node& root, const ipc::I3Node& window) {
  Showing showing{.here = showsOn(root, window, press.wm)};
  const ipc::I3Node* there = ipc::workspaceOf(window);
  if (press.settings.output.empty() || window.Focused || there == nullptr || !press.wm.isScratchpadWindow(window)) {
    return showing;
  }
  const ipc::I3Node* focused = focusedWorkspace(root);
  const auto name = pinnedWorkspace(*press.target.socket, press.settings.output, outputOf(focused));
  const ipc::I3Node* pinned = name ? workspaceNamed(root, *name) : nullptr;
  if (pinned == nullptr) return showing;
  if (there == pinned) return {"focus", pinned, false, true};
  return {"scratchpad show", pinned, focused != pinned, true};
}

// Whether the focus is on `window` or inside it.
bool holdsFocus(ipc::I3Node& root, const ipc::I3Node& window) {
  for (const ipc::I3Node* up = root.FindFocused(); up != nullptr; up = up->Parent) {
    if (up == &window) return true;
  }
  return false;
}

// Whether the workspace named `name` is shown on its output, as i3's list says.
bool isVisible(con& target, const std::string& name) {
  for (const auto& workspace : workspaceList(*target.socket)) {
    if (workspace.Name == name) return workspace.Visible;
  }
  return false;
}

// The command of `showing` for `window`, docked again where it would stand
// off its dock (a window the user has tiled stands where i3 puts it), with
// the hides of -e on the workspace it shows on after it.
void sendShow(Press& press, ipc::I3Node& root, const ipc::I3Node& window, const Showing& showing) {
  const Settings& settings = press.settings;
  std::string command = press.wm.markCriterion(settings.markName) + ", " + showing.verb;
  // "scratchpad show" puts a window where it last stood, at its old size:
  // shown on another monitor, that is off its edge or off the monitor
  // altogether. So when the press shows the window where it does not stand
  // docked, the dock comes with it.
  const ipc::I3Node* here = showing.here;
  const std::optional<ipc::Rect> dock =
      here && press.wm.isScratchpadWindow(window) ? dockFor(here->Rect, settings) : std::nullopt;
  if (dock && (showing.docks || !press.wm.standsAt(window.Frame(), *dock, here->Rect))) {
    command += ", " + resizeAndMove(*dock, ", ");
  }
  const Hides others = here ? hidesOfOthers(press, root, here->Name) : Hides{};
  command += others.commands;
  // With -a every press starts a watcher, also one that finds the window
  // shown and so hides it. Its first look waits for this run's turn, and
  // finds the window as the press left it; one that finds it hidden ends.
  // On i3 it starts while i3 takes the command, off the press's path;
  // elsewhere once the command is answered.
  const std::function<void()> watch = [&] { watchIfAsked(settings, press.target.socket->path); };
  const bool watchLater = press.wm.watchesAfterShowAnswered;
  if (!ipc::Command(*press.target.socket, command, watchLater ? nullptr : watch).success) logLine("ERROR " + command);
  if (watchLater) watch();
  // The window a press shows is watched as a launch's is, holding no turn,
  // where the window manager's programs may answer its sizes late.
  if (!dock || !press.wm.keepsShownDocked) return;
  press.markTurn.end();
  press.target.keepDocked(window.ID, Dock{here->Name, *dock});
}

}  // namespace

void showOrHide(Press& press, ipc::I3Node& root, const ipc::I3Node& window) {
  sendShow(press, root, window, showingFor(press, root, window));
}

void showNeverHide(Press& press, ipc::I3Node& root, const ipc::I3Node& window) {
  if (holdsFocus(root, window)) {
    watchIfAsked(press.settings, press.target.socket->path);
    return;
  }
  // One hidden, or on a workspace out of sight, comes as a press brings it.
  const ipc::I3Node* there = ipc::workspaceOf(window);
  const bool inSight = ipc::isShown(window) && (there == focusedWorkspace(root) || isVisible(press.target, there->Name));
  const Showing showing = showingFor(press, root, window);
  if (!inSight) {
    sendShow(press, root, window, showing);
    return;
  }
  // "scratchpad show" would hide a window shown on the focused workspace,
  // and take one from another monitor's: it is focused where it stands, or
  // with -o carried by its dock to its output's workspace.
  const bool carried = showing.pinned && showing.here != there;
  sendShow(press, root, window, {"focus", carried ? showing.here : there, carried, showing.pinned});
}
