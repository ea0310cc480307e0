// A press that finds the marked window, toggling it or with -s: what it
// sends. A show from the scratchpad hides the window where it stands shown
// and shows it where it does not, docked again when it would stand off its
// dock, and with -a left to a watcher. With -o it shows on the workspace of
// that output, wherever the focus is. With -s a window that stands shown in
// sight is focused instead, and with -e the other drop-downs on the
// workspace it shows on are hidden in the same command.
#pragma once

#include "ipc/tree.h"
#include "plan.h"
#include "settings.h"
#include "window_manager.h"

// The decision for the marked `window` of known.root.
Decision decideShow(Known& known, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm);
