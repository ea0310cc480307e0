// The list of i3's workspaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "error.h"
#include "ipc/tree.h"

namespace ipc {

class IPCSocket;

struct Workspace {
  // i3 sends -1 for a workspace whose name does not begin with a number, such as "mail".
  int64_t Num = 0;
  std::string Name;
  bool Visible = false;
  bool Focused = false;
  bool Urgent = false;
  // `struct` keeps the type apart from the member of the same name.
  struct Rect Rect;
  std::string Output;
};

Result<std::vector<Workspace>> GetWorkspaces(IPCSocket& socket);

}  // namespace ipc
