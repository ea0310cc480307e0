// The text of every command the tool sends, and no other file writes one.
// An act's text starts with its criterion: the drop-down's mark as the
// pattern that selects exactly that mark, or a window's container. Where i3
// and sway read a command differently, the window manager's record says how
// (window_manager.h); the texts themselves, their commas and line ends, are
// the ones the tool has always sent.
#pragma once

#include <string>
#include <string_view>

#include "plan.h"
#include "window_manager.h"

// The command that carries out `message`: its acts' texts joined by "; ",
// each with its own criterion.
std::string commandText(const Message& message, const WindowManager& wm);

// One act's text.
std::string actText(const Act& act, const WindowManager& wm);

// [con_mark="^NAME$"] with NAME's regular-expression characters escaped and
// quoted as `wm` reads a value: selects the window that bears exactly the
// mark `markName`, and no other.
std::string markCriterion(std::string_view markName, const WindowManager& wm);
