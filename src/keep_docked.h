// The watch after a placement or a show: programs that size their own
// window, or answer a new size with an old one, are docked again while they
// stand shown where they were docked. The sender looks for a while
// (send.cc); each look decides here.
#pragma once

#include <cstdint>
#include <optional>

#include "ipc/tree.h"
#include "plan.h"

// What a look at `root` asks of the watch over the window `id` docked at
// `dock`: nothing while it stands there, a dock again by its container where
// it has strayed (never a show: a window hidden meanwhile stays hidden), and
// none at all once it is gone, hidden or elsewhere, the user's now.
std::optional<Plan> lookAtDock(ipc::I3Node& root, int64_t id, const Dock& dock);
