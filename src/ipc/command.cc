/*
 * Sends one command string over the socket and condenses i3's array of replies into a single
 * verdict. A failed exchange or decode returns early with success false. Otherwise verdict and
 * error text are taken separately, so a refusal may come without an error.
 */
#include "ipc/command.h"

#include <vector>

#include "ipc/json.h"
#include "ipc/socket.h"

namespace ipc {

static const json::Fields<commandReply>& jsonFields(const commandReply&) {
  static constexpr json::Fields<commandReply> table{
      json::field<&commandReply::Success>("success"),
      json::field<&commandReply::Error>("error"),
  };
  return table;
}

CommandResult Command(IPCSocket& socket, std::string_view action, const std::function<void()>& meanwhile) {
  Result<std::string> reply = socket.Raw(I3Command, action, meanwhile);
  if (!reply) return {false, reply.error()};
  std::vector<commandReply> replies;
  if (Result<void> decoded = json::decode(*reply, replies); !decoded) return {false, decoded.error()};
  // Both `[]` and `null` decode to no replies and count as success.
  if (replies.empty()) return {true, std::nullopt};
  // i3 answers each command of the action; the first one speaks for all.
  const commandReply& first = replies.front();
  CommandResult result{first.Success, std::nullopt};
  if (!first.Error.empty()) result.error = ::Error{ErrorKind::Command, first.Error};
  return result;
}

}  // namespace ipc
