// The ways a run writes to standard error and ends early. Everything here is
// safe to call from any thread: each piece is one write(2), and the process
// ends with _exit, so no destructor, join or flush can race with other threads.
#pragma once

#include <string_view>

// Fatal stop: "panic: " + message, an empty line, a trace of the calling
// thread; exit status 2. A reason (what was being done, and why it failed)
// opens the trace, on a line of its own followed by an empty one.
[[noreturn]] void fatalStop(std::string_view message, std::string_view reason = {});

// Normal exit, at once: status 0, leaving threads blocked on i3 and
// connections be.
[[noreturn]] void normalExit();

// Fatal log stop: one log line with `text`; exit status 1.
[[noreturn]] void fatalLogStop(std::string_view text);

// Called by a fatal stop (with "panic: " and its reason, or its message when
// it has none) and a fatal log stop (with its text) once standard error has
// everything, just before the exit. Set while the run has one thread; -n
// shows the failure in i3's nagbar with it.
using StopHook = void (*)(std::string_view message);
void onStop(StopHook hook);

// One log line: "YYYY/MM/DD HH:MM:SS " + text + a line end unless the text
// ends with one, written with a single write(2) so that concurrent lines
// never mix.
void logLine(std::string_view text);

// Writes all of `text` to `fd`, retrying after interrupts and partial writes.
// Used for the tool's own output, which is never buffered.
void writeOut(int fd, std::string_view text);

// Names the calling thread for the trace of a fatal stop (at most 15 bytes).
void setThreadName(const char* name);
