// The paths of one run, which con::toggleSwoop (toggle.cc) picks from the
// first tree: show or hide the marked window (show.cc), take an open window
// of the class -c names (take.cc), or launch the program and take its window
// (launch.cc). Each path ends the run's work; only the launch returns later
// than its commands, once the window is placed and kept docked.
#pragma once

#include <string>

#include "con.h"
#include "ipc/tree.h"
#include "settings.h"
#include "turns.h"
#include "window_manager.h"

// show.cc: "scratchpad show" of the marked `window` of `root`, docked again
// where the press shows it off its dock.
void showOrHide(con& target, ipc::I3Node& root, const ipc::I3Node& window, const Settings& settings,
                const WindowManager& wm, Turn& markTurn);

// take.cc: a window open before the run that -c may take, or null.
const ipc::I3Node* openWindowOfClass(ipc::I3Node& root, const std::string& name);
// take.cc: makes the open `window` the drop-down.
void takeOpenWindow(con& target, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm,
                    Turn& markTurn);
// take.cc: whether a window is of the class or instance that -c names, or
// (a Wayland window on sway) of that app id; with none named, every window is.
bool ofClass(const ipc::I3Node& window, const std::string& name);
// take.cc: makes `window` the drop-down: marks it, ends `turn` (another
// launch may listen from then on) and places it. Where it was docked.
Dock takeWindow(con& target, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm,
                Turn& turn);

// launch.cc: starts the program and makes its first window (of the class)
// the drop-down, in launches' turns on this i3.
void launch(con& target, const Settings& settings, const WindowManager& wm, const Turns& turns, Turn& markTurn);

// toggle.cc: with -a, leaves the window this run has shown to a watcher.
void watchIfAsked(const Settings& settings, const std::string& socketPath);
