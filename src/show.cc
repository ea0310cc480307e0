// A press that finds the marked window: "scratchpad show" hides it where it
// stands shown and shows it where it does not, docked again when it would
// stand off its dock, and with -a left to a watcher.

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

}  // namespace

void showOrHide(con& target, ipc::I3Node& root, const ipc::I3Node& window, const Settings& settings,
                const WindowManager& wm, Turn& markTurn) {
  std::string command = wm.markCriterion(settings.markName) + ", scratchpad show";
  // "scratchpad show" puts a window where it last stood, at its old size:
  // shown on another monitor, that is off its edge or off the monitor
  // altogether. So when the press shows the window where it does not stand
  // docked, the dock comes with it.
  const ipc::I3Node* here = showsOn(root, window, wm);
  const std::optional<ipc::Rect> dock = here ? dockRect(here->Rect, settings) : std::nullopt;
  if (dock && !wm.standsAt(window.Frame(), *dock, here->Rect)) command += ", " + resizeAndMove(*dock, ", ");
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
