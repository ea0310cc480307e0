// The application's handle on the main i3 connection, and the operations of
// one run: toggle an existing drop-down window, or launch and place a new one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ipc/socket.h"
#include "ipc/workspaces.h"
#include "position.h"

struct con {
  ipc::IPCSocket* socket;  // never closed: it lives until the process ends

  // Shows or hides the window marked "i3swoop" + mark, or launches cmds and
  // places its first window. Any failure ends the run itself.
  void toggleSwoop(int64_t pos, const std::string& mark, double ratio, const std::vector<std::string>& cmds);

  // Sizes the marked window to `ratio` of the focused workspace, docks it at
  // `pos`, moves it to the scratchpad and shows it.
  void position(const std::string& mark, int64_t pos, double ratio);

  // The focused workspace, or an all-zero one when none is focused.
  ipc::Workspace getCurrentWorkspace();
};
