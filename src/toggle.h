// The paths of one run, which con::toggleSwoop (toggle.cc) picks from the
// first tree and the settings' intent: show or hide the marked window
// (show.cc), hide it or every drop-down (hide.cc), take an open window of the
// class -c names (take.cc), or launch the program and take its window
// (launch.cc). Each path ends the run's work; only the launch returns later
// than its commands, once the window is placed and kept docked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "con.h"
#include "ipc/tree.h"
#include "settings.h"
#include "turns.h"
#include "window_manager.h"

// What every path of a run works with.
struct Press {
  con& target;
  const Settings& settings;
  const WindowManager& wm;
  const Turns& turns;
  Turn& markTurn;  // the run's own mark's turn
};

// show.cc: "scratchpad show" of the marked `window` of `root`, docked again
// where the press shows it off its dock.
void showOrHide(Press& press, ipc::I3Node& root, const ipc::I3Node& window);
// show.cc: -s: the marked `window` of `root` shown, docked and focused, and
// never hidden; nothing is sent for a window shown and focused already.
void showNeverHide(Press& press, ipc::I3Node& root, const ipc::I3Node& window);

// hide.cc: -x: hides the marked `window` where it stands shown.
void hideShown(Press& press, const ipc::I3Node& window);
// hide.cc: -X: hides every drop-down that stands shown.
void hideAll(con& target, const Turns& turns);

// hide.cc: the hides of other drop-downs, with the turns of their marks held
// until the run ends: `commands` is "; [con_id=N] move scratchpad" for each
// (empty for none), to follow a command in the same send.
struct Hides {
  std::vector<Turn> turns;
  std::string commands;
};
// hide.cc: with -e, the hides of the drop-downs other than the run's own
// that stand shown on the workspace named `on`; none without -e.
Hides hidesOfOthers(Press& press, ipc::I3Node& root, std::string_view on);
// hide.cc: with -e, hides those drop-downs in a command of their own, after a
// launch or a take has shown the run's own on `on`.
void hideOthersAfter(Press& press, std::string_view on);

// take.cc: a window open before the run that -c may take, or null.
const ipc::I3Node* openWindowOfClass(ipc::I3Node& root, const std::string& name);
// take.cc: makes the open `window` the drop-down.
void takeOpenWindow(Press& press, const ipc::I3Node& window);
// take.cc: whether a window is of the class or instance that -c names, or
// (a Wayland window on sway) of that app id; with none named, every window is.
bool ofClass(const ipc::I3Node& window, const std::string& name);
// take.cc: makes `window` the drop-down: marks it, ends `turn` (another
// launch may listen from then on) and places it. Where it was docked.
Dock takeWindow(con& target, const ipc::I3Node& window, const Settings& settings, const WindowManager& wm,
                Turn& turn);

// launch.cc: starts the program and makes its first window (of the class)
// the drop-down, in launches' turns on this i3.
void launch(Press& press);

// toggle.cc: with -a, leaves the window this run has shown to a watcher.
void watchIfAsked(const Settings& settings, const std::string& socketPath);
