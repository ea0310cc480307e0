#include "ipc/workspaces.h"

#include "ipc/json.h"
#include "ipc/query.h"

namespace ipc {

// The argument is unnamed and unread: only its type matters, to pick this overload.
static const json::Fields<Workspace>& jsonFields(const Workspace&) {
  static constexpr json::Fields<Workspace> table{
      json::field<&Workspace::Num>("num"),
      json::field<&Workspace::Name>("name"),
      json::field<&Workspace::Visible>("visible"),
      json::field<&Workspace::Focused>("focused"),
      json::field<&Workspace::Rect>("rect"),
      json::field<&Workspace::Output>("output"),
      json::field<&Workspace::Urgent>("urgent"),
  };
  return table;
}

Result<std::vector<Workspace>> GetWorkspaces(IPCSocket& socket) { return query<std::vector<Workspace>>(socket, I3GetWorkspaces); }

}  // namespace ipc
