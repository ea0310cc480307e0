// The requests that carry no payload and whose reply decodes, by the field
// tables of json.h, into one record or list.
#pragma once

#include "error.h"
#include "ipc/json.h"
#include "ipc/socket.h"

namespace ipc {

// Instantiated where T's field table is in sight.
template <class T>
Result<T> query(IPCSocket& socket, MessageType type) {
  Result<std::string> reply = socket.Raw(type, "");
  if (!reply) return std::unexpected(reply.error());
  T answer;
  if (Result<void> decoded = json::decode(*reply, answer); !decoded) return std::unexpected(decoded.error());
  return answer;
}

}  // namespace ipc
