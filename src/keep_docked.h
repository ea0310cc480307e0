// Bringing a window to its dock once it has the size its program takes,
// and keeping it there for a while: programs round the size they are given
// to whole cells, size their own window, or answer a new size with an old
// one. The sender looks at the tree right after a placement or a show that
// docks the window (where the window manager gives the size at once) and
// then for a while (send.cc); each look decides here.
#pragma once

#include <cstdint>
#include <optional>

#include "ipc/tree.h"
#include "plan.h"

// What a look at `root` asks for the window `id` that should stand at
// `dock`: nothing while it stands there; where it has strayed while shown
// there, one act by its container: a step off a side that reaches past the
// dock (a cell more than asked), a move to where its size stands flush, or
// a dock again (never a show: a window hidden meanwhile stays hidden). An
// act that the window did not answer (`last`, sent at the frame it still
// has) is not sent again. None at all once the window is gone, hidden or
// elsewhere, the user's now.
std::optional<Plan> lookAtDock(ipc::I3Node& root, int64_t id, const Dock& dock, const Act* last = nullptr);
