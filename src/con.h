// The application's handle on the main i3 connection, and the operations of
// one run: toggle an existing drop-down window, or launch and place a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialect.h"
#include "ipc/socket.h"
#include "ipc/workspaces.h"
#include "position.h"
#include "settings.h"

// Where a launch docked its window: on which workspace, and the rect it asked for.
struct Dock {
  std::string workspace;
  ipc::Rect rect;
};

struct con {
  ipc::IPCSocket* socket;  // never closed: it lives until the process ends

  // Shows or hides the window marked with the settings' mark name, or
  // launches their cmds and places its first window. Any failure ends the run itself.
  void toggleSwoop(const Settings& settings);

  // Sizes the marked window to the settings' ratio of the focused workspace,
  // docks it at their pos, moves it to the scratchpad and shows it, in
  // commands of `dialect`.
  Dock position(const Settings& settings, Dialect dialect);

  // For a short while after the placement, docks the window `windowId` again
  // whenever it has strayed from `dock` while it stands shown there: some
  // programs size their own window in the moments after it appears. Never
  // shows it, and leaves it alone once it is hidden, gone or elsewhere.
  void keepDocked(int64_t windowId, const Dock& dock);

  // The focused workspace, or an all-zero one when none is focused.
  ipc::Workspace getCurrentWorkspace();
};
