// Failures shown in i3's nagbar (-n). Most runs come from a key binding,
// whose standard error goes to i3's log, which nobody watches: a typo in the
// binding, a program that fails, a window that never comes, and the user
// sees nothing. With -n a run that fails also puts its message in an error
// bar of i3-nagbar (it comes with i3; on sway swaynag, which comes with
// sway) at the top of its display. Standard error and the exit status stay
// as they are, and a bar that cannot be shown changes nothing.
//
// A broken binding pressed ten times leaves one bar, not ten: each drop-down
// (its mark, on its i3) has at most one bar up, and a new failure replaces
// it. i3's tree cannot tell whose a bar is (it names no class, title or
// process), so the run that shows a bar leaves a note of it in the i3's
// RuntimeFolder, and the next one ends that process.
#pragma once

#include <string>
#include <string_view>

#include "runtime_folder.h"

// From now on every failure of this run shows its message for the drop-down
// of the mark suffix `suffix` (as far as the command line was read): the
// fatal stops and fatal log stops, on any thread, and what nagFailure is
// given. A user may have several bindings, so the bar says whose failure it
// is: "i3swoop: " + the message, or "i3swoop -m gvim: " + the message for a
// drop-down of its own mark (a suffix that does not read plainly in
// double quotes).
void nagOnFailure(const std::string& suffix);

// Notes the socket path of the i3 the run has reached, whose runtime folder
// holds the bars' notes. A failure before then asks for the i3 itself, as a
// run would.
void noteReachedSocket(std::string socketPath);

// Shows `message` once nagOnFailure has armed the run; does nothing before.
void nagFailure(std::string_view message);

// Ends the bar the note of `key` in `folder` names, if it is still up, and
// shows `message` in a new one, detached from the run (a session of its own,
// the null device for its streams), in the bar program of the window
// manager the environment names (failureBarProgram). No display, no bar
// program on PATH or no folder for the note: nothing is shown.
void showNagbar(const RuntimeFolder& folder, std::string_view key, std::string_view message);
