// The application's handle on the main i3 connection, and the operations of
// one run: toggle an existing drop-down window, or launch and place a new one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/socket.h"
#include "ipc/workspaces.h"

// Position codes: the edge a window is docked at.
inline constexpr int64_t TOP = 0;
inline constexpr int64_t BOTTOM = 1;
inline constexpr int64_t LEFT = 2;
inline constexpr int64_t RIGHT = 3;

// The rectangle of a window docked at `pos` on a workspace that covers
// `area`: `ratio` of its height at the top or bottom, of its width at the
// left or right, the whole of the other extent. None for an unknown `pos`.
std::optional<ipc::Rect> dockRect(const ipc::Rect& area, int64_t pos, double ratio);

// "resize set W px H px" and "move absolute position Xpx Ypx" for `dock`,
// joined by `separator`.
std::string resizeAndMove(const ipc::Rect& dock, std::string_view separator);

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
