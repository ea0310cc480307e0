// Who reads the commands: i3, or sway, which speaks i3's IPC but parses a
// command's quoted values, and lists of commands, in its own way. A window
// says which: only sway's windows name the protocol they speak.
#pragma once

#include "ipc/tree.h"

enum class Dialect { I3, Sway };

inline Dialect dialectOf(const ipc::I3Node& window) { return window.Shell.empty() ? Dialect::I3 : Dialect::Sway; }
