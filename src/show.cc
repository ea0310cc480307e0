// A press that finds the marked window: "scratchpad show" hides it where it
// stands shown and shows it where it does not, docked again when it would
// stand off its dock, and with -a left to a watcher. With -s a window that
// stands shown is focused there instead, and with -e the other drop-downs
// on the workspace it shows on are hidden in the same command.

#include <functional>
#include <optional>
#include <string>

#include "focused_workspace.h"
#include "ipc/command.h"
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

// Whether the focus is on `window` or inside it.
bool holdsFocus(ipc::I3Node& root, const ipc::I3Node& window) {
  for (const ipc::I3Node* up = root.FindFocused(); up != nullptr; up = up->Parent) {
    if (up == &window) return true;
  }
  return false;
}

// Whether the workspace named `name` is shown on its output, as i3's list says.
bool isVisible(con& target, const std::string& name) {
  auto workspaces = ipc::GetWorkspaces(*target.socket);
  if (!workspaces) fatalStop(workspaces.error().text);
  for (const auto& workspace : *workspaces) {
    if (workspace.Name == name) return workspace.Visible;
  }
  return false;
}

// `command`, which shows `window` on `on` (none: it hides it), with the
// hides of -e after it; when `docks`, docked again there where it would
// stand off its dock.
void sendShow(Press& press, ipc::I3Node& root, const ipc::I3Node& window, std::string command,
              const ipc::I3Node* on, bool docks) {
  const Settings& settings = press.settings;
  const std::optional<ipc::Rect> dock = on && docks ? dockRect(on->Rect, settings) : std::nullopt;
  if (dock && !press.wm.standsAt(window.Frame(), *dock, on->Rect)) command += ", " + resizeAndMove(*dock, ", ");
  const Hides others = on ? hidesOfOthers(press, root, on->Name) : Hides{};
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
  press.target.keepDocked(window.ID, Dock{on->Name, *dock});
}

}  // namespace

void showOrHide(Press& press, ipc::I3Node& root, const ipc::I3Node& window) {
  // "scratchpad show" puts a window where it last stood, at its old size:
  // shown on another monitor, that is off its edge or off the monitor
  // altogether. So when the press shows the window where it does not stand
  // docked, the dock comes with it.
  const ipc::I3Node* here = showsOn(root, window, press.wm);
  sendShow(press, root, window, press.wm.markCriterion(press.settings.markName) + ", scratchpad show", here, true);
}

void showNeverHide(Press& press, ipc::I3Node& root, const ipc::I3Node& window) {
  if (holdsFocus(root, window)) {
    watchIfAsked(press.settings, press.target.socket->path);
    return;
  }
  // "scratchpad show" would hide a window shown on the focused workspace,
  // and take one from another monitor's: there it is focused where it
  // stands. One hidden, or on a workspace out of sight, comes here as a
  // toggle brings it.
  const ipc::I3Node* there = ipc::workspaceOf(window);
  const bool inSight = isShown(window) && (there == focusedWorkspace(root) || isVisible(press.target, there->Name));
  if (!inSight) {
    showOrHide(press, root, window);
    return;
  }
  // A window the user has tiled stands where i3 puts it.
  sendShow(press, root, window, press.wm.markCriterion(press.settings.markName) + ", focus", there,
           press.wm.isScratchpadWindow(window));
}
