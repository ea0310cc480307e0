// Hiding drop-downs: -x hides the marked one, -X every one, and -e the
// others on the workspace where a press leaves its own shown. Another
// drop-down is hidden by its container in its mark's turn, as the tree reads
// once that turn is held (Need::OthersTurns): meanwhile a run that acts on
// it, or its watcher, has decided alone, and one that holds its turn is
// left to decide.
#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "ipc/tree.h"
#include "plan.h"
#include "settings.h"

// -x: hides the marked `window` where it stands shown.
Plan hideShown(const ipc::I3Node& window, const Settings& settings);

// -X: hides every drop-down that stands shown, in one command.
Decision hideAll(Known& known);

// The hides of the drop-downs other than `except` that stand shown on the
// workspace named `on` (on any when empty), to go in a command of the run's.
std::variant<std::vector<Act>, Need> hidesOfOthers(Known& known, std::string_view except, std::string_view on);

// -e after a launch or a take has shown the run's own on `on`: the others
// hidden there, in a command of their own.
Decision hideOthersAfter(Known& known, const Settings& settings, std::string_view on);
