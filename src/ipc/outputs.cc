#include "ipc/outputs.h"

#include "ipc/json.h"
#include "ipc/query.h"

namespace ipc {

static const json::Fields<Output>& jsonFields(const Output&) {
  static constexpr json::Fields<Output> table{
      json::field<&Output::Name>("name"),
      json::field<&Output::Active>("active"),
      json::field<&Output::Primary>("primary"),
      json::field<&Output::Rect>("rect"),
      json::field<&Output::CurrentWorkspace>("current_workspace"),
  };
  return table;
}

Result<std::vector<Output>> GetOutputs(IPCSocket& socket) { return query<std::vector<Output>>(socket, I3GetOutputs); }

}  // namespace ipc
