// The application's handle on the main i3 connection, and the operations of
// one run on it. Each is defined in the file named for it:
//   toggleSwoop          toggle.cc (its paths: show.cc, take.cc, launch.cc)
//   position             placement.cc
//   keepDocked           keep_docked.cc
//   getCurrentWorkspace  focused_workspace.cc
//   dockWorkspace        pinned_output.cc
#pragma once

#include <cstdint>
#include <string>

#include "ipc/socket.h"
#include "ipc/workspaces.h"
#include "settings.h"
#include "window_manager.h"

// Where a placement docked its window: on which workspace, and the rect it asked for.
struct Dock {
  std::string workspace;
  ipc::Rect rect;
};

struct con {
  ipc::IPCSocket* socket;  // never closed: it lives until the process ends

  // Shows or hides the window marked with the settings' mark name, or takes
  // an open window of their class, or launches their cmds and places its
  // first window. Any failure ends the run itself.
  void toggleSwoop(const Settings& settings);

  // Sizes the marked window to the settings' height and width of the
  // workspace it shows on (dockWorkspace), docks it at their pos, moves it to
  // the scratchpad and shows it, in commands of `wm`.
  Dock position(const Settings& settings, const WindowManager& wm);

  // For a short while after a placement or a show, docks the window
  // `windowId` again whenever it has strayed from `dock` while it stands
  // shown there: some programs size their own window in the moments after it
  // appears, or answer a new size with an old one. Never shows it, and leaves
  // it alone once it is hidden, gone or elsewhere.
  void keepDocked(int64_t windowId, const Dock& dock);

  // The focused workspace, or an all-zero one when none is focused.
  ipc::Workspace getCurrentWorkspace();

  // The workspace a placement docks at: the focused one, or with -o the one
  // that output shows, when it is active.
  ipc::Workspace dockWorkspace(const Settings& settings);
};
