// The one action of a run: show or hide the marked drop-down, as the intent
// says, hide every drop-down, take an open window of the class -c names, or
// launch the program and turn its first window (of that class) into the
// drop-down. Which of these a press does, and with which commands, is
// decided from its first tree (decidePress); toggleSwoop takes the mark's
// turn, reads that tree and carries the decision out.
#pragma once

#include "con.h"
#include "plan.h"
#include "settings.h"
#include "window_manager.h"

// Any failure ends the run itself.
void toggleSwoop(con target, const Settings& settings);

// What a press does, by the tree `known` holds: the show of show.h, a hide
// of hide.h, the take of an open window, a launch, or nothing at all; or a
// stop, for a mark that the window manager cannot name.
Decision decidePress(Known& known, const Settings& settings, const WindowManager& wm);
