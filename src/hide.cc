// Hiding drop-downs: -x hides the marked one, -X every one, and -e the
// others on the workspace where a press leaves its own shown. Another
// drop-down is hidden by its container in its mark's turn, as the tree reads
// once that turn is held: meanwhile a run that acts on it, or its watcher,
// has decided alone, and one that holds its turn is left to decide.

#include <algorithm>
#include <string>
#include <vector>

#include "ipc/command.h"
#include "mark.h"
#include "stop.h"
#include "toggle.h"

namespace {

// The first of the window's marks that is a drop-down's, or null.
const std::string* dropDownMark(const ipc::I3Node& node) {
  auto mark = std::ranges::find_if(node.Marks, isDropDownMark);
  return mark == node.Marks.end() ? nullptr : &*mark;
}

// Whether `window` stands shown on the workspace named `on` (on any when empty).
bool shownOn(const ipc::I3Node& window, std::string_view on) {
  return ipc::isShown(window) && (on.empty() || ipc::workspaceOf(window)->Name == on);
}

void send(con& target, const std::string& command) {
  if (!ipc::Command(*target.socket, command).success) logLine("ERROR " + command);
}

// The hides of the drop-downs but `except` shown on `on` (on any when empty).
Hides hidesOf(con& target, const Turns& turns, ipc::I3Node& root, std::string_view except, std::string_view on) {
  Hides hides;
  std::vector<std::string> held;
  for (const ipc::I3Node* node : root.Descendents()) {
    const std::string* mark = dropDownMark(*node);
    if (mark == nullptr || *mark == except || !shownOn(*node, on)) continue;
    auto turn = turns.forMark(*mark);
    if (!turn) continue;
    hides.turns.push_back(std::move(*turn));
    held.push_back(*mark);
  }
  if (held.empty()) return hides;
  auto now = ipc::GetTree(*target.socket);
  if (!now) fatalStop(now.error().text);
  for (const std::string& mark : held) {
    const ipc::I3Node* window = (*now)->FindMarked(mark);
    if (window != nullptr && shownOn(*window, on)) {
      hides.commands += "; [con_id=" + std::to_string(window->ID) + "] move scratchpad";
    }
  }
  return hides;
}

// Sends `hides` as a command of their own.
void sendAlone(con& target, const Hides& hides) {
  if (!hides.commands.empty()) send(target, hides.commands.substr(2));
}

}  // namespace

void hideShown(Press& press, const ipc::I3Node& window) {
  if (ipc::isShown(window)) send(press.target, press.wm.markCriterion(press.settings.markName) + ", move scratchpad");
}

void hideAll(con& target, const Turns& turns) {
  auto tree = ipc::GetTree(*target.socket);
  if (!tree) fatalStop(tree.error().text);
  sendAlone(target, hidesOf(target, turns, **tree, "", ""));
}

Hides hidesOfOthers(Press& press, ipc::I3Node& root, std::string_view on) {
  if (!press.settings.hideOthers) return {};
  return hidesOf(press.target, press.turns, root, press.settings.markName, on);
}

void hideOthersAfter(Press& press, std::string_view on) {
  if (!press.settings.hideOthers) return;
  auto tree = ipc::GetTree(*press.target.socket);
  if (!tree) fatalStop(tree.error().text);
  sendAlone(press.target, hidesOf(press.target, press.turns, **tree, press.settings.markName, on));
}
