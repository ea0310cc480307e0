// Hiding a drop-down when another window takes the focus (-a). A run that
// leaves the window shown starts a watcher: a process of its own that
// follows i3's focus and hides the window once it goes elsewhere, and ends
// as soon as there is nothing left to watch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "ipc/tree.h"
#include "settings.h"
#include "window_manager.h"

// A watcher is the tool's executable under this name, in `ps` too.
inline constexpr std::string_view kWatcherName = "i3swoop-watch";

// watcher_start.cc: starts a watcher for the settings' drop-down on the i3
// at `socketPath`, without waiting for it: the tool's own executable again,
// in a session of its own, with nothing of the run's but its environment,
// its mark, and with -d how its hide slides.
Result<void> startWatcher(const std::string& socketPath, const Settings& settings);

// watcher_start.cc: with -a, leaves the window a run has shown to a watcher.
// One that cannot be started costs the press nothing but a line on standard
// error.
void watchIfAsked(const Settings& settings, const std::string& socketPath);

// watcher_start.cc: what this process was started to watch (the mark, and
// how its hide slides), or none when it is an ordinary run of the tool.
std::optional<Settings> watched(int argc, char** argv);

// Watches the drop-down of `settings` on the i3 at $I3SOCK until it is
// hidden, gone, or no i3 answers there any more; the exit status (0).
int watch(const Settings& settings);

// What one look at the tree finds.
enum class Sight {
  Gone,    // no window bears the mark
  Hidden,  // it is in the scratchpad
  Focused, // the focus is on it, inside it or on a dialog of its own
  Away,    // the focus is elsewhere: it is to be hidden
};
struct Look {
  Sight sight;
  int64_t id = 0;  // the marked container
};
// What the tree `root` of the window manager `wm` shows of the drop-down.
Look look(ipc::I3Node& root, std::string_view markName, const WindowManager& wm);
