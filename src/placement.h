// Giving a freshly marked window its drop-down geometry: the size of a
// fraction of the workspace it docks on, its place at an edge there, then
// the scratchpad and the show, in one command; then, once the tree shows
// what the program made of it, what is left to fix. position (press.h)
// carries these out.
#pragma once

#include "ipc/tree.h"
#include "plan.h"
#include "settings.h"
#include "window_manager.h"

// The first placement, by the workspaces and (with -o) the outputs: docked
// at the focused workspace, or at the one that -o's output shows.
Decision placementDecision(const Known& known, const Settings& settings, const WindowManager& wm);

// What follows the placement at `dock`, by the tree `root` read after it.
// Terminals round their size down to whole cells, but some windows insist on
// a minimum and come out taller than asked: one step off those.
Plan afterPlacement(ipc::I3Node& root, const Dock& dock, const Settings& settings);
