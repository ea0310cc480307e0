// -o: the monitor a drop-down is pinned to. The name is looked up among the
// outputs i3 or sway reports, as it stands or as "primary"; an output that is
// not active leaves the press as it is without -o, and the log says so.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/outputs.h"
#include "ipc/socket.h"

// The active output `wanted` names: by its name, else, for "primary", the
// one marked primary. Null when none is active and shows a workspace.
const ipc::Output* findOutput(const std::vector<ipc::Output>& outputs, std::string_view wanted);

// What the log says of a press whose output is not active:
// `no active output "HDMI-2" (there are eDP-1, DP-1); showing on eDP-1`.
std::string noActiveOutput(std::string_view wanted, const std::vector<ipc::Output>& outputs,
                           std::string_view showingOn);

// The workspace that the output `wanted` shows, asked of the window manager;
// none when that output is not active, which the log then says, naming the
// output `showingOn` that the press shows the window on instead. A run asks
// this once.
std::optional<std::string> pinnedWorkspace(ipc::IPCSocket& socket, std::string_view wanted,
                                           std::string_view showingOn);
