#include "ipc/version.h"

#include "ipc/json.h"
#include "ipc/query.h"

namespace ipc {

static const json::Fields<Version>& jsonFields(const Version&) {
  static constexpr json::Fields<Version> table{
      json::field<&Version::Human_Readable>("human_readable"),
      json::field<&Version::Variant>("variant"),
  };
  // The table is static, so the reference stays valid after the return.
  return table;
}

Result<Version> GetVersion(IPCSocket& socket) { return query<Version>(socket, I3GetVersion); }

}  // namespace ipc
