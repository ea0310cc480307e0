// Running i3 commands.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "error.h"

namespace ipc {

class IPCSocket;

struct commandReply {
  bool Success = false;
  std::string Error;
};

// i3's verdict and the error, independent of each other: `error` is set when
// the exchange or the decode failed, or when i3's first reply carries an error
// text (ErrorKind::Command).
struct CommandResult {
  bool success = false;
  std::optional<::Error> error;
};

// `meanwhile`, when set, runs between sending the action and reading i3's reply.
CommandResult Command(IPCSocket& socket, std::string_view action, const std::function<void()>& meanwhile = nullptr);

}  // namespace ipc
