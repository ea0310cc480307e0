// A private, headless i3: an Xvfb on a free display and i3 with the tests'
// own minimal configuration. One per test, so that no test sees another's
// windows or marks. Everything it started, and everything those processes
// left behind, is ended when it goes out of scope.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "children.h"
#include "i3_state.h"

namespace e2e {

struct Screen {
  std::string size = "1280x800";
  // i3's fake-outputs directive ("" for the one real screen), e.g.
  // "1280x800+0+0,800x600+1280+200".
  std::string fakeOutputs;
  // Workspaces tied to outputs, as i3's "workspace N output NAME" lines:
  // {"3", "fake-0"} keeps workspace 3 on the first fake output wherever it
  // is focused from. i3 names fake outputs fake-0, fake-1, ...
  std::vector<std::pair<std::string, std::string>> workspaceOutputs = {};
};

// How one run of the tool ended.
struct SwoopOutcome {
  int exitStatus = -1;  // -1: killed by a signal, or still running at the bound
  bool timedOut = false;
  std::string out;
  std::string err;
};
std::ostream& operator<<(std::ostream& out, const SwoopOutcome& run);

class Session {
 public:
  // Starts Xvfb and, unless withI3 is false, i3; throws when either does not
  // come up within its bound.
  explicit Session(Screen screen = {}, bool withI3 = true);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& display() const { return display_; }
  std::string socketPath() const { return dir_ + "/ipc.sock"; }

  // The environment a key binding gives the tool: the caller's, with DISPLAY
  // pointing at this session's X server, I3SOCK at its i3's socket, as i3
  // sets it for every program it starts (stale once that i3 is gone), and a
  // runtime folder of its own.
  Env bindingEnv() const;

  // A file name in the session's folder, for what the programs that a test
  // starts leave behind.
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Runs the built tool with `args`, as a key binding would, and waits for it
  // within a bound; a run still going at the bound is killed.
  SwoopOutcome swoop(const std::vector<std::string>& args) { return swoop(args, bindingEnv()); }
  SwoopOutcome swoop(const std::vector<std::string>& args, const Env& env) { return finish(startSwoop(args, env)); }

  // The same in two steps, for runs that overlap.
  struct Started {
    pid_t pid;
    std::string stdoutPath;
    std::string stderrPath;
  };
  Started startSwoop(const std::vector<std::string>& args) { return startSwoop(args, bindingEnv()); }
  Started startSwoop(const std::vector<std::string>& args, const Env& env);
  SwoopOutcome finish(const Started& run);
  // How the run ended, or none while it is still going.
  std::optional<SwoopOutcome> ended(const Started& run);

  // Asks i3 through i3-msg; returns what it printed. Throws when i3-msg fails
  // to answer within its bound.
  std::string i3msg(const std::vector<std::string>& args);
  std::vector<Window> windows() { return windowsOf(i3msg({"-t", "get_tree"})); }
  std::vector<Workspace> workspaces() { return workspacesOf(i3msg({"-t", "get_workspaces"})); }
  Workspace focusedWorkspace();

  // Opens an xterm of the given class and waits until i3 manages its window
  // (one more window of that class than before).
  void openXterm(const std::string& windowClass);

  // Restarts i3 in place, as its own restart key does, and returns once the
  // new i3 answers. Throws when it does not come back within its bound.
  void restartI3();

  // Reaps the programs that have ended (not Xvfb or i3): a long test
  // outlives many of them, and they were adopted by this process.
  void reapEnded();

  // Kills i3 with `signal`, leaving the X server (and i3's socket file and
  // its socket-path property on the root window) behind.
  void killI3(int signal);

 private:
  void up(const Screen& screen, bool withI3);
  bool answers();  // i3 answers a request
  void down();
  std::string file(const std::string& name);

  std::string dir_;
  std::string display_;
  pid_t xvfb_ = -1;
  pid_t i3_ = -1;
  int files_ = 0;
};

// Removes the directories of the sessions still alive: for the watchdog,
// which ends the process without running their destructors.
void removeSessionDirs();

// The windows whose X class is `windowClass`.
std::vector<Window> ofClass(const std::vector<Window>& windows, const std::string& windowClass);

}  // namespace e2e
