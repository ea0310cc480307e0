// Making a window the drop-down: one that is open already, of the class -c
// names, or (for the launch) the new window of its program.

#include <algorithm>
#include <string>

#include "ipc/command.h"
#include "mark.h"
#include "stop.h"
#include "toggle.h"

bool ofClass(const ipc::I3Node& window, const std::string& name) {
  return name.empty() || window.WindowProps.Class == name || window.WindowProps.Instance == name ||
         window.App_Id == name;
}

// The focused match, else the first the search for a mark comes to. A window
// bearing any drop-down's mark belongs to that drop-down.
const ipc::I3Node* openWindowOfClass(ipc::I3Node& root, const std::string& name) {
  const ipc::I3Node* first = nullptr;
  for (const ipc::I3Node* node : root.Descendents()) {
    if (!node->IsWindow() || !ofClass(*node, name)) continue;
    if (std::ranges::any_of(node->Marks, isDropDownMark)) continue;
    if (node->Focused) return node;
    if (first == nullptr) first = node;
  }
  return first;
}

Dock takeWindow(con& target, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm,
                Turn& turn) {
  std::string command = "[con_id=" + std::to_string(window.ID) + "], mark " + wm.quote(settings.markName);
  // i3's verdict is not looked at: the placement finds out whether the mark holds.
  if (auto error = ipc::Command(*target.socket, command).error) fatalStop(error->text);
  turn.end();
  return target.position(settings, wm);
}

void takeOpenWindow(Press& press, const ipc::I3Node& window) {
  Turn none;  // no program is started, so no launch waits on this run
  const Dock dock = takeWindow(press.target, window, press.settings, press.wm, none);
  hideOthersAfter(press, dock.workspace);
  watchIfAsked(press.settings, press.target.socket->path);
  // A window taken while tiled may answer its tiled size late, after the
  // dock: where programs do that, it is kept docked as a launch's is.
  if (!press.wm.keepsShownDocked) return;
  press.markTurn.end();
  press.target.keepDocked(window.ID, dock);
}
