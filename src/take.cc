#include "take.h"

#include <algorithm>

#include "ipc/tree.h"
#include "mark.h"
#include "press.h"
#include "send.h"
#include "slide.h"
#include "stop.h"
#include "hide.h"

bool ofClass(const ipc::I3Node& window, const std::string& name) {
  return name.empty() || window.WindowProps.Class == name || window.WindowProps.Instance == name ||
         window.App_Id == name;
}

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

Plan markPlan(int64_t id, const Settings& settings) {
  Act mark{.verb = Verb::Mark, .window = Target::byId(id), .mark = settings.markName};
  return Plan{.messages = {{.acts = {mark}, .refusal = Refusal::Fatal}}};
}

Dock adopt(Press& press, int64_t id, Turn& turn) {
  carryOut(press, markPlan(id, press.settings));
  turn.end();
  return position(press);
}

void afterAdopting(Press& press, int64_t id, const Dock& dock, bool keep) {
  press.desktopAct = press.turns.forDesktop();
  Plan plan;
  if (press.settings.hideOthers) {
    auto tree = ipc::GetTree(*press.target.socket);
    if (!tree) fatalStop(tree.error().text);
    Known known{.root = tree->get()};
    plan = decided(press, known, [&](Known& k) {
      return slid(hideOthersAfter(k, press.settings, dock.workspace), k, press.settings, press.wm);
    });
  }
  plan.watcher = press.settings.away;
  plan.dock = dock;
  if (keep) plan.keepDocked = id;
  carryOut(press, plan);
  press.desktopAct.end();
}
