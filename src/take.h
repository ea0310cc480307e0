// Making a window the drop-down: one that is open already, of the class -c
// names, or (for the launch) the new window of its program. Which window,
// decided here; the take itself is a step of the press (press.h).
#pragma once

#include <string>

#include "ipc/tree.h"
#include "plan.h"
#include "settings.h"

// A window open before the run that -c may take: the focused match, else
// the first the search for a mark comes to; one bearing any drop-down's mark
// belongs to that drop-down. Null for none.
const ipc::I3Node* openWindowOfClass(ipc::I3Node& root, const std::string& name);

// Whether a window is of the class or instance that -c names, or (a Wayland
// window on sway) of that app id; with none named, every window is.
bool ofClass(const ipc::I3Node& window, const std::string& name);

// The mark that makes the window `id` the drop-down. The window manager's
// verdict is not looked at: the placement finds out whether the mark holds.
Plan markPlan(int64_t id, const Settings& settings);
