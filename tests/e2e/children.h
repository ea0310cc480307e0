// The processes an end-to-end test starts, and making sure none outlives it.
//
// The test process is a child subreaper: whatever its children leave behind
// (the program the tool launches, anything i3 starts) is adopted by it, so
// endAllChildren can find and end every one of them by its id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/within.h"

namespace e2e {

using Env = std::vector<std::string>;  // "NAME=value" entries

// An unprivileged account a child runs as: sway refuses to run as root, so a
// suite run by root (CI) starts sway and everything around it as this user.
struct User {
  uid_t uid;
  gid_t gid;
  std::string name;
  std::string home;
};

// This process's environment with `name` set to `value` (or removed when
// `value` is empty).
Env envWith(Env env, const std::string& name, const std::string& value);
Env currentEnv();

struct Spawn {
  std::vector<std::string> argv;  // argv[0] is looked up on PATH
  Env env = currentEnv();
  std::string stdoutPath = "/dev/null";
  std::string stderrPath = "/dev/null";
  int passFd = -1;  // handed to the child as descriptor 3, when set
  // The child gets SIGKILL if this process dies first. Not for the tool
  // itself, which is run exactly as a key binding would run it.
  bool dieWithParent = true;
  // Runs as this user, in its home, instead of as this process's own user;
  // the output files are opened first, as this process.
  std::optional<User> user = std::nullopt;
};

// Starts a child, or throws std::runtime_error.
pid_t start(const Spawn& spawn);

// The child's wait status once it has ended, or none when it is still running
// after `bound` (it is left running).
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds bound);

// Ends one child: SIGTERM, then SIGKILL if it lingers; reaps it.
void end(pid_t pid);

// Ends and reaps every child of this process, adopted ones included, except
// those in `keep`; repeats until no new orphans turn up.
void endAllChildren(const std::vector<pid_t>& keep = {});

// Reaps the children of this process that have ended, except those in
// `keep`, and leaves the rest running.
void reapEnded(const std::vector<pid_t>& keep);

// The live processes whose command line contains `text` and, when `display`
// is given, whose environment names that X display: other tests run the
// tool at the same time, each on a display of its own.
std::vector<pid_t> processesWith(const std::string& text, const std::string& display = "");

// What the i3-nagbar processes on `display` show, one "-m MESSAGE" each:
// i3 shows the bar as a dock client with no class, instance or title, so
// the message is read from the bar's own command line. A bar that is not an
// error bar says so after its message.
std::vector<std::string> barMessages(const std::string& display);

// Leaves a socket file at `path` that nobody listens on, as a killed i3
// does: connects to it are refused. Returns `path`.
std::string deafSocket(const std::string& path);

// Makes this process adopt its orphaned descendants.
void becomeSubreaper();

using testing_i3::eventually;
using testing_i3::readFile;

}  // namespace e2e
