#include "ipc/workspaces.h"

#include "ipc/json.h"
#include "ipc/socket.h"

namespace ipc {

static const json::Fields<Workspace>& jsonFields(const Workspace&) {
  static const json::Fields<Workspace> table = {
      json::field("num", &Workspace::Num),
      json::field("name", &Workspace::Name),
      json::field("visible", &Workspace::Visible),
      json::field("focused", &Workspace::Focused),
      json::field("rect", &Workspace::Rect),
      json::field("output", &Workspace::Output),
      json::field("urgent", &Workspace::Urgent),
  };
  return table;
}

Result<std::vector<Workspace>> GetWorkspaces(IPCSocket& socket) {
  Result<std::string> reply = socket.Raw(I3GetWorkspaces, "");
  if (!reply) return std::unexpected(reply.error());
  std::vector<Workspace> workspaces;
  if (Result<void> decoded = json::decode(*reply, workspaces); !decoded) return std::unexpected(decoded.error());
  return workspaces;
}

}  // namespace ipc
