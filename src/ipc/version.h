// Which window manager answers on a connection: i3, or sway, which speaks
// i3's IPC and names itself in the version reply.
#pragma once

#include <string>

#include "error.h"

namespace ipc {

class IPCSocket;

struct Version {
  std::string Human_Readable;
  std::string Variant;  // "sway" from sway; i3 sends no such key
};

Result<Version> GetVersion(IPCSocket& socket);

inline bool IsSway(const Version& version) { return version.Variant == "sway"; }

}  // namespace ipc
