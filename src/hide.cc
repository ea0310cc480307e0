#include "hide.h"

#include <algorithm>
#include <string>

#include "mark.h"
#include "where.h"

namespace {

// The first of the window's marks that is a drop-down's, or null.
const std::string* dropDownMark(const ipc::I3Node& node) {
  auto mark = std::ranges::find_if(node.Marks, isDropDownMark);
  return mark == node.Marks.end() ? nullptr : &*mark;
}

// Whether `window` stands shown on the workspace named `on` (on any when empty).
bool shownOn(const ipc::I3Node& window, std::string_view on) {
  return isShown(window) && (on.empty() || workspaceOf(window)->Name == on);
}

}  // namespace

std::variant<std::vector<Act>, Need> hidesOfOthers(Known& known, std::string_view except, std::string_view on) {
  if (!known.others) {
    Need need{Need::OthersTurns};
    for (const ipc::I3Node* node : known.root->Descendents()) {
      const std::string* mark = dropDownMark(*node);
      if (mark != nullptr && *mark != except && shownOn(*node, on)) need.marks.push_back(*mark);
    }
    if (need.marks.empty()) return std::vector<Act>{};
    return need;
  }
  std::vector<Act> hides;
  for (const std::string& mark : known.others->marks) {
    const ipc::I3Node* window = known.others->root->FindMarked(mark);
    if (window != nullptr && shownOn(*window, on)) {
      hides.push_back({.verb = Verb::Hide, .window = Target::byId(window->ID), .from = window->Frame()});
    }
  }
  return hides;
}

namespace {

// `hides` as a command of their own, where there are any.
Decision alone(std::variant<std::vector<Act>, Need> hides) {
  if (auto* need = std::get_if<Need>(&hides)) return *need;
  auto& acts = std::get<std::vector<Act>>(hides);
  if (acts.empty()) return Plan{};
  return Plan{.messages = {{.acts = std::move(acts)}}};
}

}  // namespace

Plan hideShown(const ipc::I3Node& window, const Settings& settings) {
  if (!isShown(window)) return {};
  Act hide{.verb = Verb::Hide, .window = Target::byMark(settings.markName), .from = window.Frame()};
  return Plan{.messages = {{.acts = {hide}}}};
}

Decision hideAll(Known& known) { return alone(hidesOfOthers(known, "", "")); }

Decision hideOthersAfter(Known& known, const Settings& settings, std::string_view on) {
  return alone(hidesOfOthers(known, settings.markName, on));
}
