// Starting other programs: i3 itself (to ask for its socket path) and the
// program the tool manages.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "error.h"

// Finds `file` on PATH unless it holds a slash; an empty PATH entry means the
// current directory. Fails with `exec: "file": executable file not found in $PATH`.
Result<std::string> lookPath(std::string_view file);

// Runs argv (argv[0] looked up on PATH) with stdin and stderr on /dev/null,
// waits for it and returns everything it wrote to stdout. Fails with
// "fork/exec PATH: reason", "exit status N" or "signal: description".
Result<std::string> runOutput(const std::vector<std::string>& argv);

// How a child ended, from its wait status: "exit status N" or
// "signal: description" ("signal: killed").
std::string exitText(int status);

// Waits for the child `pid` to end; its wait status.
Result<int> waitExit(pid_t pid);

// Whose session a detached child is in: the caller's (a launched program,
// which a signal to the caller's process group reaches too) or one of its
// own, where nothing that befalls the run's terminal or group reaches it.
enum class Session { Callers, Own };

// Starts argv (argv[0] looked up on PATH) without waiting for it: its standard
// streams on /dev/null, no descriptor above 2, default signal dispositions and
// an empty signal mask, the caller's environment and working directory.
Result<pid_t> startDetached(const std::vector<std::string>& argv, Session session = Session::Callers);

// Starts the executable at `path` as startDetached does in a session of its
// own, but with `env` ("NAME=value" entries) as its whole environment and in
// the folder "/", so that it holds on to nothing of the caller's.
Result<pid_t> startInOwnSession(const std::string& path, const std::vector<std::string>& argv,
                                const std::vector<std::string>& env);
