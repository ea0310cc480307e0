// A press that finds the marked window: "scratchpad show" hides it where it
// stands shown and shows it where it does not, docked again when it would
// stand off its dock, and with -a left to a watcher. With -o it shows on the
// workspace of that output, wherever the focus is.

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
struct Press {
  std::string verb = "scratchpad show";
  const ipc::I3Node* here = nullptr;  // the workspace it shows the window on, or null
  bool docks = false;                 // docked there even where it stands at the dock
};

// Without -o, "scratchpad show" on the focused workspace. With -o, the window
// is shown on the workspace its output shows, whichever has the focus: the
// show puts it on the focused workspace, and its dock over there carries it
// (and the focus) along. Shown there while the focus is elsewhere it gets
// the focus, since a show would pull it over to the focused workspace.
// Shown and focused anywhere, it is hidden, as without -o.
Press pressFor(con& target, ipc::I3Node& root, const ipc::I3Node& window, const Settings& settings,
               const WindowManager& wm) {
  Press press{.here = showsOn(root, window, wm)};
  const ipc::I3Node* there = ipc::workspaceOf(window);
  if (settings.output.empty() || window.Focused || there == nullptr || !wm.isScratchpadWindow(window)) return press;
  const ipc::I3Node* focused = focusedWorkspace(root);
  const auto name = pinnedWorkspace(*target.socket, settings.output, outputOf(focused));
  const ipc::I3Node* pinned = name ? workspaceNamed(root, *name) : nullptr;
  if (pinned == nullptr) return press;
  if (there == pinned) return {"focus", pinned, false};
  return {"scratchpad show", pinned, focused != pinned};
}

}  // namespace

void showOrHide(con& target, ipc::I3Node& root, const ipc::I3Node& window, const Settings& settings,
                const WindowManager& wm, Turn& markTurn) {
  const Press press = pressFor(target, root, window, settings, wm);
  std::string command = wm.markCriterion(settings.markName) + ", " + press.verb;
  // "scratchpad show" puts a window where it last stood, at its old size:
  // shown on another monitor, that is off its edge or off the monitor
  // altogether. So when the press shows the window where it does not stand
  // docked, the dock comes with it.
  const ipc::I3Node* here = press.here;
  const std::optional<ipc::Rect> dock = here ? dockFor(here->Rect, settings) : std::nullopt;
  if (dock && (press.docks || !wm.standsAt(window.Frame(), *dock, here->Rect))) {
    command += ", " + resizeAndMove(*dock, ", ");
  }
  // With -a every press starts a watcher, also one that finds the window
  // shown and so hides it: the watcher may hide it in the meantime (the
  // focus went elsewhere), and then this press shows it again. Its first
  // look must find the window as the press left it, and one that finds it
  // hidden ends: on i3 the watcher starts while i3 toggles the window, off
  // the press's path, since i3 has the command before the watcher can even
  // connect; elsewhere once the show is answered.
  const std::function<void()> watch = [&] { watchIfAsked(settings, target.socket->path); };
  const bool watchLater = wm.watchesAfterShowAnswered;
  if (!ipc::Command(*target.socket, command, watchLater ? nullptr : watch).success) logLine("ERROR " + command);
  if (watchLater) watch();
  // The window a press shows is watched as a launch's is, holding no turn,
  // where the window manager's programs may answer its sizes late.
  if (!dock || !wm.keepsShownDocked) return;
  markTurn.end();
  target.keepDocked(window.ID, Dock{here->Name, *dock});
}
