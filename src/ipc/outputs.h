// The list of the outputs (monitors) i3 or sway knows, active or not.
#pragma once

#include <string>
#include <vector>

#include "error.h"
#include "ipc/tree.h"

namespace ipc {

class IPCSocket;

struct Output {
  std::string Name;              // as the window manager names it ("eDP-1", "HDMI-1")
  bool Active = false;           // false for one that is known but off or unplugged
  bool Primary = false;          // sway always says false
  struct Rect Rect;
  std::string CurrentWorkspace;  // the workspace it shows; empty when inactive
};

Result<std::vector<Output>> GetOutputs(IPCSocket& socket);

}  // namespace ipc
