// The application's handle on the main i3 connection, and the operations of
// one run: toggle an existing drop-down window, or launch and place a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ipc/socket.h"
#include "ipc/workspaces.h"
#include "position.h"
#include "settings.h"

struct con {
  ipc::IPCSocket* socket;  // never closed: it lives until the process ends

  // Shows or hides the window marked with the settings' mark name, or
  // launches their cmds and places its first window. Any failure ends the run itself.
  void toggleSwoop(const Settings& settings);

  // Sizes the marked window to the settings' ratio of the focused workspace,
  // docks it at their pos, moves it to the scratchpad and shows it.
  void position(const Settings& settings);

  // The focused workspace, or an all-zero one when none is focused.
  ipc::Workspace getCurrentWorkspace();
};
