/*
 * Asks the window manager for its version over the socket and decodes the JSON reply into a
 * Version; a failed request or a failed decoding comes back as the error.
 */
#include "ipc/version.h"

#include "ipc/json.h"
#include "ipc/socket.h"

namespace ipc {

static const json::Fields<Version>& jsonFields(const Version&) {
  static constexpr json::Fields<Version> table{
      json::field<&Version::Human_Readable>("human_readable"),
      json::field<&Version::Variant>("variant"),
  };
  // The table is static, so the reference stays valid after the return.
  return table;
}

Result<Version> GetVersion(IPCSocket& socket) {
  Result<std::string> reply = socket.Raw(I3GetVersion, "");
  if (!reply) return std::unexpected(reply.error());
  Version version;
  if (Result<void> decoded = json::decode(*reply, version); !decoded) return std::unexpected(decoded.error());
  return version;
}

}  // namespace ipc
