// The sender: carries a press's decisions out over its connection. It makes
// the requests a decision needs, takes the turns of the drop-downs it is to
// hide, sends each message as its refusal asks, starts the watcher, and
// keeps a window docked for a while where the plan says so.
#pragma once

#include <cstdint>
#include <memory>

#include "ipc/tree.h"
#include "plan.h"
#include "press.h"

// What `decide` says to do, once it has what it needs.
Plan decided(Press& press, Known& known, const Decide& decide);

// The plan's notes on the log, its stop, its messages in order, then what
// follows them.
void carryOut(Press& press, const Plan& plan);

// Brings the window `id`, just given its size, flush with `dock`: looks at
// `tree` (the tree read after its command, or a fresh one) and at once again
// after each act but a move.
void bringFlush(Press& press, int64_t id, const Dock& dock, std::unique_ptr<ipc::I3Node> tree = nullptr);
